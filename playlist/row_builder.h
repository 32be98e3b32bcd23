// AddListRow: builds the five cells of one playlist row for a path and
// appends it. Tag mode asks the decoder library for tag and stream data
// (MPEG family and WAVE) or reads the MIDI file's own texts; file-name mode
// shows the folder and the file name without touching the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "playlist/playlist_model.h"
#include "vbmp3.h"

namespace quorvex::playlist {

// The decoder library's vbmp3_getFileInfo: fills both records (zero-filled
// by the caller) or leaves them as they are when it cannot read the file.
using FileInfoReader = std::function<void(const QString& path, TagInfo* tag, MpegInfo* info)>;

struct RowOptions {
    bool tagMode = false;           // ListType non-zero
    bool estimateFromName = false;  // ListTypeS (Check4)
    QString standardFormat;         // the file-name template (ReNameS)
};

class RowBuilder {
public:
    RowBuilder() = default;
    RowBuilder(FileInfoReader reader, std::function<RowOptions()> options)
        : reader_(std::move(reader)), options_(std::move(options)) {}

    void setReader(FileInfoReader reader) { reader_ = std::move(reader); }
    void setOptions(std::function<RowOptions()> options) { options_ = std::move(options); }
    RowOptions options() const { return options_ ? options_() : RowOptions{}; }
    const FileInfoReader& reader() const { return reader_; }

    // The row for path; rawPath keeps the bytes a list file held when they
    // are no valid UTF-8 (empty otherwise).
    PlaylistRow build(const QString& path, const QByteArray& rawPath = {}) const;
    PlaylistRow build(const QString& path, const QByteArray& rawPath,
                      const RowOptions& options) const;

private:
    FileInfoReader reader_;
    std::function<RowOptions()> options_;
};

// Appends the row for path to the model; a missing file gets placeholder
// texts. A path that cannot be a row (IsRowPath) adds nothing.
void AddListRow(const RowBuilder& builder, PlaylistModel& list, const QString& path,
                const QByteArray& rawPath = {});

// "mm:ss" with at least two digits of minutes; empty for 0 (or a bad value).
QString FormatPlayTime(int32_t seconds);

// Placeholder texts of the rows.
inline constexpr char kNoTitle[] = "- no title -";
inline constexpr char kNoName[] = "- no name -";
inline constexpr char kNoAlbum[] = "----";
inline constexpr char kNotMpeg[] = "-----------";

}  // namespace quorvex::playlist
