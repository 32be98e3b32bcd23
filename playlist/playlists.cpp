#include "playlist/playlists.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "player/text_functions.h"
#include "playlist/cue_rows.h"
#include "playlist/line_reader.h"
#include "playlist/playable.h"
#include "playlist/track_advance.h"

namespace quorvex::playlist {

namespace {

const char* const kMarkers[3] = {"#ListA", "#ListB", "#ListC"};

// Rows are handed to progress reporting this often during long adds.
constexpr int kProgressEvery = 32;

QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

QString WithoutSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}

bool IsFolder(const QString& path) { return QFileInfo(path).isDir(); }

}  // namespace

Playlists::Playlists(QObject* parent)
    : QObject(parent), port_(std::make_unique<PlayerPort>(ownState_, ownShared_)) {
    for (auto& l : lists_) l = new PlaylistModel(this);
}

void Playlists::setPort(const PlayerPort& port) {
    std::unique_ptr<PlayerPort> old = std::exchange(port_, std::make_unique<PlayerPort>(port));
    if (!port_->CdTrackCount) port_->CdTrackCount = std::move(old->CdTrackCount);
    if (!port_->CdTrackPath) port_->CdTrackPath = std::move(old->CdTrackPath);
    if (!port_->RefreshFolderList) port_->RefreshFolderList = std::move(old->RefreshFolderList);
}

void Playlists::setChanged() {
    port_->shared.ListChanged = true;
}

void Playlists::setListPos(int list, int value) {
    if (list >= 0 && list <= 3) {
        port_->state.ListPos[static_cast<size_t>(list)] = static_cast<int16_t>(value);
    }
}

void Playlists::tick(int done) {
    if (!progress_ || done % kProgressEvery != 0) return;
    progressShown_ = true;
    ++yielding_;
    progress_(done);
    --yielding_;
}

bool Playlists::deferWhileAdding(std::function<void()> call) {
    if (yielding_ == 0) return false;
    deferred_.push_back(std::move(call));
    return true;
}

void Playlists::endBusy() {
    if (--busy_ > 0) return;
    if (progressShown_) {
        progressShown_ = false;
        progressFinished_();
    }
    std::vector<std::function<void()>> calls;
    calls.swap(deferred_);
    for (const auto& call : calls) call();
}

int Playlists::sourceCount(int source) const {
    if (source == 3) return port_->CdTrackCount ? std::max(0, port_->CdTrackCount()) : 0;
    return validList(source) ? rowCount(source) : 0;
}

QString Playlists::sourcePath(int source, int row) const {
    if (source == 3) {
        return port_->CdTrackPath && row >= 0 && row < sourceCount(3) ? port_->CdTrackPath(row)
                                                                      : QString();
    }
    if (!validList(source) || row < 0 || row >= rowCount(source)) return {};
    return list(source).path(row);
}

void Playlists::BuildRandomOrder(int source) {
    playlist::BuildRandomOrder(*port_, source, sourceCount(source));
}

bool Playlists::ReadListFile(const QString& path) {
    if (!QFile::exists(path)) return false;
    const QString current = port_->state.CurrentFile;
    const RowOptions options = builder_.options();
    std::array<std::vector<PlaylistRow>, 3> rows;
    int section = 0;
    std::array<int, 3> counter{0, 0, 0};
    beginBusy();
    int done = 0;
    const QString folder = FolderOf(path);
    QByteArray cueLine;  // a "#EXTQVCUE:" line naming the next row's track
    ForEachLine(path, [&](const QByteArray& bytes) {
        for (int k = 0; k < 3; ++k) {
            if (bytes == kMarkers[k]) {
                section = k;
                cueLine.clear();
                return;
            }
        }
        if (bytes.startsWith(kCueLinePrefix)) {
            cueLine = bytes;
            return;
        }
        if (bytes.isEmpty() || !IsRowPath(bytes)) return;
        const QByteArray cue = std::exchange(cueLine, QByteArray());
        // Lines past a full list are kept as they were read, not shown.
        const auto s = static_cast<size_t>(section);
        if (list(section).count() + static_cast<int>(rows[s].size()) >= kMaxListRows) {
            QByteArray& beyond = beyondLimit_[s];
            const QByteArray lines = (cue.isEmpty() ? QByteArray() : cue + "\r\n") + bytes + "\r\n";
            if (beyond.size() + lines.size() > kMaxRowsBeyondBytes) {
                listFileTooLong_ = true;
                beyond.clear();
            }
            if (!listFileTooLong_) beyond += lines;
            return;
        }
        ++counter[s];
        const QString track = CueLineTrackPath(cue, folder);
        if (!track.isEmpty()) {
            if (track == current) setListPos(section, counter[s] - 1);
            rows[s].push_back(CueTrackRow(track, bytes, builder_.reader()));
        } else {
            const DecodedLine line = DecodeLine(bytes);
            if (line.text == current) setListPos(section, counter[s] - 1);
            rows[s].push_back(builder_.build(line.text, line.raw, options));
        }
        tick(++done);
    });
    for (int k = 0; k < 3; ++k) list(k).appendRows(std::move(rows[static_cast<size_t>(k)]));
    endBusy();
    return true;
}

void Playlists::ReadListFileAtStart(const QString& programFolder) {
    if (!ReadListFile(WithSlash(programFolder) + kListFileName)) return;
    for (int k = 0; k < 3; ++k) BuildRandomOrder(k);
}

bool Playlists::WriteListFileAtExit(const QString& programFolder) const {
    return WriteListFileIfChanged(WithSlash(programFolder) + kListFileName);
}

namespace {

// The rows of a list as lines of a list or playlist file; a row whose path
// cannot be one line is left out.
QByteArray ListLines(const PlaylistModel& l) {
    QByteArray out;
    for (int i = 0; i < l.count(); ++i) {
        const QByteArray bytes = l.row(i).pathBytes();
        if (!IsRowPath(bytes)) continue;
        out += RowLines(l.row(i));
    }
    return out;
}

}  // namespace

bool Playlists::WriteListFile(const QString& path) const {
    if (listFileTooLong_) return false;
    return WriteLines(path, [this](QByteArray& out) {
        for (int k = 0; k < 3; ++k) {
            const QByteArray lines = ListLines(list(k)) + beyondLimit_[static_cast<size_t>(k)];
            if (lines.isEmpty()) continue;
            out += kMarkers[k];
            out += "\r\n";
            out += lines;
        }
    });
}

bool Playlists::WriteListFileIfChanged(const QString& path) const {
    if (!port_->shared.ListChanged) return true;
    return WriteListFile(path);
}

void Playlists::AddRow(const QString& path, int list, const QByteArray& rawPath) {
    if (deferWhileAdding([=] { AddRow(path, list, rawPath); })) return;
    if (!validList(list)) return;
    AddListRow(builder_, this->list(list), path, rawPath);
}

void Playlists::LoadPlaylistFile(const QString& folder, const QString& name, int list) {
    if (deferWhileAdding([=] { LoadPlaylistFile(folder, name, list); })) return;
    if (!validList(list)) return;
    const bool utf8 = name.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
    const QByteArray folderBytes = folder.toUtf8();
    std::vector<PlaylistRow> rows;
    const RowOptions options = builder_.options();
    beginBusy();
    int done = 0;
    if (IsCueSheetName(name)) {
        for (PlaylistRow& row : CueSheetRows(folder + name, builder_.reader())) {
            if (this->list(list).full()) break;
            this->list(list).appendRow(std::move(row));
        }
        endBusy();
        return;
    }
    QString cueTrack;  // named by a "#EXTQVCUE:" line for the next row
    ForEachLine(folder + name, [&](const QByteArray& bytes) {
        if (bytes.startsWith(kCueLinePrefix)) {
            cueTrack = CueLineTrackPath(bytes, folder);
            return;
        }
        if (bytes.startsWith('#') || !IsRowPath(bytes)) return;  // also #EXTM3U and #EXTINF lines
        if (this->list(list).full()) return;
        if (!cueTrack.isEmpty()) {
            this->list(list).appendRow(
                CueTrackRow(std::exchange(cueTrack, QString()), bytes, builder_.reader()));
            tick(++done);
            return;
        }
        DecodedLine line = DecodeLine(bytes, utf8);
        if (line.text.size() <= 5) return;
        QString path;
        QByteArray raw;
        if (line.text.startsWith(QLatin1String("file://"))) {
            path = QUrl(line.text).toLocalFile();  // a URL as other players write them
            if (path.isEmpty() || !IsRowPath(path)) return;
        } else if (line.text.startsWith('/')) {
            path = line.text;
            raw = line.raw;
        } else {
            path = folder + line.text;
            if (!line.raw.isEmpty()) raw = folderBytes + line.raw;
        }
        // Rows appear as they are read, so that a long tag-mode read shows progress.
        this->list(list).appendRow(builder_.build(path, raw, options));
        tick(++done);
    });
    endBusy();
}

QString Playlists::AppendPlaylistToCurrent(const QString& path) {
    if (busy()) return {};
    const int target = current();
    const int first = rowCount(target);
    LoadPlaylistFile(FolderOf(path), FileNameOf(path), target);
    if (rowCount(target) == first) return {};
    BuildRandomOrder(target);
    setChanged();
    setListPos(target, first);
    emit listChanged(target);
    return list(target).path(first);
}

void Playlists::AddFolderFiles(const QString& folder, int list) {
    if (deferWhileAdding([=] { AddFolderFiles(folder, list); })) return;
    if (!validList(list)) return;
    const QString base = WithoutSlash(folder);
    const QByteArray folderBytes = QFile::encodeName(base);
    DIR* dir = opendir(folderBytes.constData());
    if (!dir) return;
    std::vector<QByteArray> names;
    while (dirent* e = readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) continue;  // hidden files, "." and ".."
        names.push_back(name);
    }
    closedir(dir);
    // The file system's own order is arbitrary here; list the files by name.
    std::vector<std::pair<QString, QByteArray>> entries;
    for (const QByteArray& n : names) entries.emplace_back(DecodeLine(n).text, n);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    const QByteArray prefix = base == QLatin1String("/") ? QByteArray("/") : folderBytes + '/';
    const QString textPrefix = WithSlash(base);
    const RowOptions options = builder_.options();
    beginBusy();
    int done = 0;
    for (const auto& [text, bytes] : entries) {
        if (this->list(list).full()) break;
        if (!IsPlayableByName(text) || !IsRowPath(bytes)) continue;
        const QByteArray full = prefix + bytes;
        struct stat st;
        if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const DecodedLine name = DecodeLine(bytes);
        this->list(list).appendRow(
            builder_.build(textPrefix + text, name.raw.isEmpty() ? QByteArray() : full, options));
        tick(++done);
    }
    endBusy();
}

void Playlists::AddBrowserEntries(const QString& folder, const QStringList& entries, int list) {
    if (deferWhileAdding([=] { AddBrowserEntries(folder, entries, list); })) return;
    if (!validList(list)) return;
    const QString dir = WithSlash(folder);
    beginBusy();
    int done = 0;
    for (const QString& entry : entries) {
        if (IsPlaylistEntry(entry)) {
            LoadPlaylistFile(dir, entry, list);
        } else {
            AddRow(dir + entry, list);
        }
        tick(++done);
    }
    endBusy();
    BuildRandomOrder(list);
    setChanged();
    emit listChanged(list);
}

void Playlists::DropItems(const QStringList& items, int list) {
    if (deferWhileAdding([=] { DropItems(items, list); })) return;
    if (!validList(list)) return;
    beginBusy();
    int done = 0;
    for (const QString& item : items) {
        if (IsDroppedPlaylist(item)) {
            LoadPlaylistFile(FolderOf(item), FileNameOf(item), list);
        } else if (item.size() > 4) {
            if (IsPlayableByName(item)) {
                AddRow(item, list);
            } else if (IsFolder(item)) {
                AddFolderFiles(item, list);
            }
        }
        tick(++done);
    }
    endBusy();
    if (rowCount(list) > 0) {
        BuildRandomOrder(list);
        setChanged();
    }
    emit listChanged(list);
}

bool Playlists::DropOnToolbar(int x, int buttonWidth, const QStringList& items) {
    if (buttonWidth <= 0 || x < 0) return false;
    const int list = x / buttonWidth;
    if (list > 2) return false;
    DropItems(items, list);
    return true;
}

void Playlists::Clear() {
    const int n = current();
    list(n).clear();
    beyondLimit_[static_cast<size_t>(n)].clear();
    setListPos(n, -1);
    setChanged();
    emit listChanged(n);
}

void Playlists::DeleteSelected() {
    const int n = current();
    list(n).removeSelected();
    if (rowCount(n) == 0) setListPos(n, -1);
    BuildRandomOrder(n);
    setChanged();
    emit listChanged(n);
}

void Playlists::MoveUp() {
    PlaylistModel& l = list(current());
    for (int i = 1; i < l.count(); ++i) {
        if (l.isSelected(i) && !l.isSelected(i - 1)) {
            l.exchangeCells(i - 1, i);
            l.setSelected(i, false);
            l.setSelected(i - 1, true);
        }
    }
    l.announceSelection();
    setChanged();
}

void Playlists::MoveDown() {
    PlaylistModel& l = list(current());
    for (int i = l.count() - 2; i >= 0; --i) {
        if (l.isSelected(i) && !l.isSelected(i + 1)) {
            l.exchangeCells(i, i + 1);
            l.setSelected(i, false);
            l.setSelected(i + 1, true);
        }
    }
    l.announceSelection();
    setChanged();
}

void Playlists::MoveSelectedTo(int k, int target) {
    if (k < 0 || k > 2) return;
    PlaylistModel& l = list(k);
    if (!l.moveSelectedTo(target)) return;
    l.announceSelection();
    setChanged();
}

void Playlists::SortMenu(int k) {
    if (k < 0 || k > 5) return;
    if (k == 5) {
        Shuffle();
        return;
    }
    int column = -1;
    if (builder_.options().tagMode) {
        static const int kTagColumns[5] = {kColTitle, kColArtist, kColTime, kColTime, kColPath};
        column = kTagColumns[k];
    } else {
        column = k - 3;  // "ディレクトリ名" the folder cell, "ファイル名" the file-name cell
    }
    if (column >= 0) list(current()).sortByColumn(column);
    setChanged();
}

void Playlists::SortByHeading(int column) { list(current()).sortByColumn(column); }

void Playlists::Shuffle() {
    const int n = current();
    PlaylistModel& l = list(n);
    const int count = l.count();
    const QString cur = port_->state.CurrentFile;
    for (int i = 0; i < count; ++i) {
        l.setSelected(i, false);
        double r = port_->Random ? port_->Random() : 0.0;
        int j = static_cast<int>(r * count);
        j = std::clamp(j, 0, count - 1);
        if (j != i) l.exchangeCells(i, j);
        if (l.path(i) == cur) {
            setListPos(n, i);
        } else if (l.path(j) == cur) {
            setListPos(n, j);
        }
    }
    l.announceSelection();
    setChanged();
}

void Playlists::LoadRow(int row) {
    const int n = current();
    if (row < 0 || row >= rowCount(n)) return;
    port_->state.CurrentFile = list(n).path(row);
    setListPos(n, row);
    port_->state.TrackFromList = 0;
    port_->LoadTrack();
}

void Playlists::PlayRow(int row) {
    const int n = current();
    if (row < 0 || row >= rowCount(n)) return;
    port_->state.CurrentFile = list(n).path(row);
    setListPos(n, row);
    port_->state.TrackFromList = 1;
    port_->LoadTrack();
    port_->PlayTrack();
}

void Playlists::LoadFromFolder(const QString& folder, const QString& entry) {
    if (entry.isEmpty() || IsPlaylistEntry(entry)) return;
    port_->state.CurrentFile = WithSlash(folder) + entry;
    port_->state.TrackFromList = 0;
    port_->LoadTrack();
}

void Playlists::SwitchList(int list) {
    if (!validList(list)) return;
    port_->state.CurrentListNo = static_cast<int16_t>(list);
    port_->state.PlayFromCdList = false;
}

int Playlists::NowPlayingRow(int n) const {
    if (!validList(n) || !port_) return -1;
    const player::PlayerState& s = port_->state;
    const int pos = s.ListPos[static_cast<size_t>(n)];
    if (s.CurrentFile.isEmpty() || pos < 0 || pos >= rowCount(n)) return -1;
    return list(n).path(pos) == s.CurrentFile ? pos : -1;
}

bool Playlists::SavePlaylistFile() {
    if (!saveDialog_) return false;
    const QString folder = curDir_ ? curDir_() : QString();
    QString name = saveDialog_(QString::fromUtf8("保存M3Uﾌｧｲﾙ名の指定"), folder,
                               QString::fromUtf8("M3Uﾌｧｲﾙ (*.m3u)"))
                       .trimmed();
    if (name.isEmpty()) return false;
    if (!name.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive)) name += QLatin1String(".m3u");
    return WritePlaylistFile(name, current());
}

bool Playlists::WritePlaylistFile(const QString& path, int list) const {
    if (!validList(list)) return false;
    return WriteLines(path, [&](QByteArray& out) {
        out += ListLines(this->list(list)) + beyondLimit_[static_cast<size_t>(list)];
    });
}

bool Playlists::RemoveCurrentFromLists() {
    return RemovePathFromLists(port_->state.CurrentFile);
}

bool Playlists::RemovePathFromLists(const QString& path) {
    bool removed = false;
    for (int k = 0; k < 3; ++k) {
        PlaylistModel& l = list(k);
        bool here = false;
        for (int i = l.count() - 1; i >= 0; --i) {
            if (l.path(i) == path) {
                l.removeRowAt(i);
                here = true;
            }
        }
        if (here) emit listChanged(k);
        removed = removed || here;
    }
    if (removed) setChanged();
    return removed;
}

void Playlists::RenamePath(const QString& oldPath, const QString& newPath) {
    bool renamed = false;
    for (int k = 0; k < 3; ++k) {
        PlaylistModel& l = list(k);
        for (int i = 0; i < l.count(); ++i) {
            if (l.path(i) != oldPath) continue;
            l.setPath(i, newPath);
            renamed = true;
        }
    }
    // The list file must hold the new path, or the row breaks at the next start.
    if (renamed && oldPath != newPath) setChanged();
}

}  // namespace quorvex::playlist
