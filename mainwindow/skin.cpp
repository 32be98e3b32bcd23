#include "mainwindow/skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <vector>

#include "mainwindow/log.h"
#include "platform/profile.h"
#include "platform/program_folder.h"
#include "player/text_functions.h"
#include "settings/split_number_list.h"

namespace quorvex::mainwindow {

const char* const kSkinNotFoundMessage = "指定のSkinが見つかりません\nDefaultSkinをロードします";
const char* const kSkinVersionMessage = "Skinのバージョンが異なります\nDefaultSkinをロードします";
const char* const kDefaultSkinMissingMessage =
    "DefaultSkinが見つかりません\n再インストールしてください";
const char* const kRegionMissingMessage = "Skinの矩形データが見つかりません";

const std::array<const char*, 7> kTransportButtonNames = {"play", "pause", "back",  "next",
                                                          "low",  "high",  "double"};
const std::array<const char*, 7> kWindowButtonNames = {"list", "opt",  "tag",  "conv",
                                                       "help", "mini", "close"};

using platform::IniReadInt;

SkinChoice ChooseSkinFile(const QString& path, SkinRequest request) {
    SkinChoice choice;
    bool useDefault = false;
    const bool firstStart = request == SkinRequest::Start &&
                            !QFileInfo::exists(platform::WritableFile("Quorvex.ini"));
    if (path.isEmpty() && firstStart) {
        useDefault = true;  // nothing remembered yet: the default, silently
    } else if (path.isEmpty() || !QFileInfo(path).isFile()) {
        choice.messages << QString::fromUtf8(kSkinNotFoundMessage);
        useDefault = true;
    } else if (firstStart) {
        useDefault = true;  // first start: no message
    } else if (IniReadInt(path, "Main", "Ver", 0) < 4) {
        choice.messages << QString::fromUtf8(kSkinVersionMessage);
        useDefault = true;
    } else {
        choice.folder = FolderOf(path);
        choice.file = FileNameOf(path);
        choice.skinName = path;
    }
    if (useDefault) {
        choice.isDefault = true;
        choice.folder = platform::SkinFolderOf("default");
        const QString file = SkinFolder(choice.folder).path("default.tsk");
        choice.file = file.isEmpty() ? QString("default.tsk") : FileNameOf(file);
        choice.skinName = choice.folder + choice.file;
        if (!QFileInfo(choice.skinName).isFile())
            choice.messages << QString::fromUtf8(kDefaultSkinMissingMessage);
    }
    return choice;
}

SkinFolder::SkinFolder(const QString& folder)
    : folder_(folder), entries_(QDir(folder).entryList(QDir::Files, QDir::Name)) {}

QString SkinFolder::path(const QString& name) const {
    if (entries_.contains(name)) return folder_ + name;
    for (const QString& e : entries_)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder_ + e;
    return {};
}

QColor SkinColour(int32_t r, int32_t g, int32_t b) {
    auto c = [](int32_t v) { return std::clamp(v, 0, 255); };
    return QColor(c(r), c(g), c(b));
}

namespace {

// The fields of the skin file's lists, read one list after the other into
// one table: a list shorter than its format keeps the previous list's
// later fields.
class ListFields {
  public:
    // Splits the key's list (or its default) into the table.
    void Read(const platform::IniFile& ini, const char* section, const QString& key,
              const char* def) {
        SplitNumberList(ini.readString(section, key, def), values_);
    }
    int32_t V(int k) const { return values_[static_cast<size_t>(k)]; }
    QColor Colour(int first) const { return SkinColour(V(first), V(first + 1), V(first + 2)); }
    // A rectangle from fields k..k+3, each kept within a million so that
    // the rectangle's arithmetic cannot overflow.
    QRect Rect(int k) const {
        auto f = [](int32_t v) { return std::clamp(v, -1000000, 1000000); };
        return QRect(f(V(k)), f(V(k + 1)), f(V(k + 2)), f(V(k + 3)));
    }

  private:
    NumberList values_{};
};

QString Key(const char* section, int index) {
    return QString::fromLatin1(section) + QChar('A' + index);
}

}  // namespace

SkinLayout ReadSkinFile(const QString& path) {
    platform::IniFile ini;  // read once for all of its keys
    if (!ini.load(path)) qCWarning(lcMainWindow, "cannot read skin file %s", qPrintable(path));
    ListFields fields;
    auto ReadList = [&fields, &ini](const char* section, const QString& key,
                                    const char* def) { fields.Read(ini, section, key, def); };
    auto V = [&fields](int k) { return fields.V(k); };
    auto ListColour = [&fields](int first) { return fields.Colour(first); };
    auto ListRect = [&fields](int k) { return fields.Rect(k); };
    SkinLayout s;
    s.version = ini.readInt("Main", "Ver", 0);
    ReadList("Main", "Size", "60,30");
    s.width = V(1);
    s.height = V(2);
    ReadList("Main", "RGB", "0,0,0");
    s.background = ListColour(1);
    s.box = ini.readInt("Main", "Box", 0) == 1;

    for (int i = 0; i < 9; ++i) {
        ReadList("Label", Key("Label", i), "-1,0,0,0,0,0,0,0");
        SkinLabel& l = s.labels[i];
        l.rect = ListRect(1);
        l.fontSize = V(5);
        l.colour = ListColour(6);
    }

    ReadList("Label", "Lyrics", "-1,0,0,0,0,0,0,0,0,0,0");
    s.lyrics.present = V(1) >= 0;
    s.lyrics.rect = ListRect(1);
    s.lyrics.fontSize = V(5);
    s.lyrics.colour1 = ListColour(6);
    s.lyrics.colour2 = ListColour(9);
    if (s.lyrics.present) {
        ReadList("Label", "Lyrics2", "0,0,0,0,0,0,0");
        s.lyrics.background = ListColour(1);
    }

    for (int i = 0; i < 7; ++i) {
        ReadList("Button", Key("Button", i), "-1,0");
        s.buttons[i] = {V(1), V(2)};
    }
    ReadList("Disp", "DispA", "-1,0");
    s.panel = {V(1), V(2)};
    for (int i = 0; i < 7; ++i) {
        ReadList("Command", Key("Command", i), "-1,0");
        s.commands[i] = {V(1), V(2)};
    }
    ReadList("Disp", "DispB", "-1,0");
    s.display = {V(1), V(2)};
    ReadList("Disp", "DispC", "-1,0,0,0,0,0,0");
    s.seekBar = {ListRect(1), ListColour(5)};
    ReadList("Disp", "DispD", "-1,0,0,0,0,0,0");
    s.volumeBar = {ListRect(1), ListColour(5)};
    ReadList("Disp", "DispE", "-1,0,0,0");
    s.art.rect = ListRect(1);
    return s;
}

QString RegionFileFor(const QString& folder, const QString& skinFile) {
    const int dot = skinFile.lastIndexOf('.');
    return folder + (dot < 0 ? QString() : skinFile.left(dot + 1)) + "rgn";
}

namespace {

constexpr qint32 kFarCoordinate = 1 << 24;

// The union of rects as QRegion keeps it: bands of equal height from top to
// bottom, each a row of disjoint, non-touching spans from left to right,
// equal neighbouring bands joined. One sweep over the band edges; nullopt
// when more than limit rectangles would be needed.
std::optional<std::vector<QRect>> UnionBands(std::vector<QRect> rects, int limit) {
    std::sort(rects.begin(), rects.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    std::vector<int> edges;  // band edges: tops and exclusive bottoms
    edges.reserve(2 * rects.size());
    for (const QRect& r : rects) {
        edges.push_back(r.top());
        edges.push_back(r.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    struct Span {
        int left, right;  // right exclusive
        bool operator==(const Span& o) const { return left == o.left && right == o.right; }
    };
    std::vector<QRect> active;  // rectangles crossing the band, by left edge
    std::vector<Span> spans, previous;
    std::vector<QRect> out;
    size_t nextRect = 0;
    size_t previousFirst = 0;  // out index of the previous band's first span
    int previousBottom = 0;    // exclusive
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [top](const QRect& r) { return r.bottom() < top; }),
                     active.end());
        for (; nextRect < rects.size() && rects[nextRect].top() == top; ++nextRect) {
            const QRect& r = rects[nextRect];
            active.insert(std::upper_bound(active.begin(), active.end(), r,
                                           [](const QRect& a, const QRect& b) {
                                               return a.left() < b.left();
                                           }),
                          r);
        }
        spans.clear();
        for (const QRect& r : active) {
            const int right = r.right() + 1;
            if (!spans.empty() && r.left() <= spans.back().right)
                spans.back().right = std::max(spans.back().right, right);
            else
                spans.push_back({r.left(), right});
        }
        if (spans.empty()) {
            previous.clear();
            continue;
        }
        if (previousBottom == top && spans == previous) {
            for (size_t i = previousFirst; i < out.size(); ++i) out[i].setBottom(bottom - 1);
        } else {
            if (out.size() + spans.size() > static_cast<size_t>(limit)) return std::nullopt;
            previousFirst = out.size();
            for (const Span& s : spans)
                out.push_back(QRect(QPoint(s.left, top), QPoint(s.right - 1, bottom - 1)));
            std::swap(previous, spans);
        }
        previousBottom = bottom;
    }
    return out;
}

RegionResult ReadRegion(const QString& path) {
    RegionResult result;
    QFile f(path);
    if (!QFileInfo(path).isFile()) return result;
    result.status = RegionStatus::Invalid;
    if (!f.open(QIODevice::ReadOnly)) return result;
    const QByteArray header = f.read(32);
    if (header.size() != 32) return result;
    auto word = [](const char* p) { return qFromLittleEndian<quint32>(p); };
    const quint32 headerSize = word(header.constData());
    const quint32 type = word(header.constData() + 4);
    const quint32 count = word(header.constData() + 8);
    const quint32 dataSize = word(header.constData() + 12);
    if (headerSize != 32 || type != 1 || count == 0 || count > kMaxRegionRects ||
        dataSize != 16 * count)
        return result;
    const QByteArray data = f.read(dataSize);
    if (data.size() != static_cast<int>(dataSize)) return result;

    std::vector<QRect> rects;
    rects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char* p = data.constData() + 16 * i;
        // Coordinates far outside any window are held where QRect's
        // arithmetic cannot overflow.
        auto at = [&](int k) {
            return std::clamp(static_cast<qint32>(word(p + 4 * k)), -kFarCoordinate,
                              kFarCoordinate);
        };
        // Right and bottom are exclusive; empty or inverted rectangles add nothing.
        const qint32 left = at(0), top = at(1), right = at(2), bottom = at(3);
        if (right > left && bottom > top)
            rects.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    std::optional<std::vector<QRect>> bands = UnionBands(std::move(rects), kMaxOutlineRects);
    if (!bands || bands->empty()) return result;
    result.status = RegionStatus::Ok;
    result.region.setRects(bands->data(), static_cast<int>(bands->size()));
    return result;
}

}  // namespace

RegionResult ReadRegionFile(const QString& path) {
    RegionResult result = ReadRegion(path);
    if (result.status == RegionStatus::Invalid) {
        qCWarning(lcMainWindow, "region file %s is not a valid outline", qPrintable(path));
    }
    return result;
}

QStringList SkinMenuEntries(const QString& skinFolder) {
    QStringList names;
    const QStringList entries =
        QDir(skinFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        if (name.compare("default", Qt::CaseInsensitive) != 0) names << name;
    }
    return names;
}

QStringList SkinMenuEntries(const QStringList& skinFolders) {
    QStringList names;
    for (const QString& folder : skinFolders) {
        for (const QString& name : SkinMenuEntries(folder)) {
            if (!names.contains(name, Qt::CaseInsensitive)) names << name;
        }
    }
    if (skinFolders.size() > 1) std::sort(names.begin(), names.end());
    return names;
}

QString FirstSkinFile(const QString& folder) {
    QDir dir(folder);
    const QStringList files = dir.entryList({"*.tsk"}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

}  // namespace quorvex::mainwindow
