// The skin: its file choice, the placement table read from the .tsk file
// and the window outline read from the region file. No widgets here; the
// main window applies a SkinLayout to its controls.
#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvex::mainwindow {

// The four messages of the skin loader (critical icon).
extern const char* const kSkinNotFoundMessage;
extern const char* const kSkinVersionMessage;
extern const char* const kDefaultSkinMissingMessage;
extern const char* const kRegionMissingMessage;

// Names of the transport buttons and the window buttons in index order;
// bitmap names are "cmd_"/"btn_" + name + "1.bmp" (normal) or "2.bmp".
extern const std::array<const char*, 7> kTransportButtonNames;
extern const std::array<const char*, 7> kWindowButtonNames;

struct SkinChoice {
    QString folder;        // ends with "/"
    QString file;          // the skin file's name inside the folder
    QString skinName;      // the full path recorded as SkinName
    QStringList messages;  // messages to show, in order
    bool isDefault = false;
};

// Why a skin is loaded: the remembered one at start-up, or one the user
// chose from the skin menu. Only start-up takes the default on a first start.
enum class SkinRequest { Start, Choice };

// Step 1 of LoadSkin: which skin file to load for the given path.
SkinChoice ChooseSkinFile(const QString& path, SkinRequest request = SkinRequest::Start);

// The files of one skin folder, looked up by name: the exact name when such a
// file exists, else the first entry (by name) that differs only in letter
// case, as skins made where names ignore case spell them. Empty when none.
class SkinFolder {
  public:
    explicit SkinFolder(const QString& folder);  // folder ends with "/"
    QString path(const QString& name) const;

  private:
    QString folder_;
    QStringList entries_;
};

// An element placed by a value list; a negative left means unused (the
// element is hidden but still moved there).
struct SkinPlace {
    int32_t left = -1;
    int32_t top = 0;
    bool used() const { return left >= 0; }
};

struct SkinLabel {
    QRect rect;            // left, top, width, height (also when hidden)
    int32_t fontSize = 0;  // points at 15 twips per pixel
    QColor colour;
    bool visible() const { return rect.left() >= 0; }
};

struct SkinLyrics {
    bool present = false;
    QRect rect;
    int32_t fontSize = 0;
    QColor colour1, colour2, background;
};

struct SkinBar {
    QRect rect;
    QColor background;
    bool used() const { return rect.left() >= 0; }
};

// The cover art's rectangle (an addition of ours: a skin without the key
// shows no art).
struct SkinArt {
    QRect rect{-1, 0, 0, 0};
    bool used() const { return rect.left() >= 0 && rect.width() > 0 && rect.height() > 0; }
};

struct SkinLayout {
    int32_t version = 0;
    int32_t width = 60, height = 30;
    QColor background;
    bool box = false;
    std::array<SkinLabel, 9> labels;
    SkinLyrics lyrics;
    std::array<SkinPlace, 7> buttons;   // cmdPicture(0..6)
    SkinPlace panel;                    // Picture5
    std::array<SkinPlace, 7> commands;  // taskPicture(0..6)
    SkinPlace display;                  // Picture1, always 85 x 30
    SkinBar seekBar;                    // Picture6
    SkinBar volumeBar;                  // Picture10
    SkinArt art;                        // Disp DispE: left, top, width, height
};

// Reads every key of the skin file in the loader's order through the
// profile functions; a missing key gives its default. A list shorter than
// its format keeps the previous list's later fields.
SkinLayout ReadSkinFile(const QString& path);

// Colour from three value-list components; above 255 counts as 255.
QColor SkinColour(int32_t r, int32_t g, int32_t b);

// The region file beside a skin file: "abc.tsk" gives "abc.rgn"; a name
// without "." gives "rgn".
QString RegionFileFor(const QString& folder, const QString& skinFile);

enum class RegionStatus { Ok, Missing, Invalid };
struct RegionResult {
    RegionStatus status = RegionStatus::Missing;
    QRegion region;
};
// Reads a region file (32-byte header, then count rectangles). Never reads
// past the announced data or the file; a count above 4001 (or 0), a data
// size other than 16 x count, a wrong header or a short file is Invalid.
// The rectangles may come in any order and overlap; the region is their
// union, built in one pass. A union that needs more than kMaxOutlineRects
// rectangles (a few thousand rectangles can describe millions) is Invalid.
RegionResult ReadRegionFile(const QString& path);
constexpr int kMaxRegionRects = 4001;
constexpr int kMaxOutlineRects = 65536;

// Entries of the skin folder for the skin menu, "." "..", and "default"
// (any case) left out, sorted by name.
QStringList SkinMenuEntries(const QString& skinFolder);
// The same over several skin folders: each name once (the first folder's
// spelling), sorted by name.
QStringList SkinMenuEntries(const QStringList& skinFolders);
// The first "*.tsk" file in a folder (full path), or empty.
QString FirstSkinFile(const QString& folder);

}  // namespace quorvex::mainwindow
