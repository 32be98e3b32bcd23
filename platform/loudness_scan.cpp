#include "platform/loudness_scan.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>

#include "platform/log.h"

namespace quorvex::platform {

std::vector<LoudnessGroup> GroupByAlbum(const QStringList& paths,
                                        const std::function<QString(const QString&)>& albumOf) {
    std::vector<LoudnessGroup> groups;
    QHash<QPair<QString, QString>, size_t> albums;  // (folder, album) -> group
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (path.isEmpty() || seen.contains(path)) continue;
        seen.insert(path);
        const QString album = albumOf(path).trimmed();
        if (album.isEmpty()) {
            groups.push_back({{path}, false});
            continue;
        }
        const QPair<QString, QString> key{QFileInfo(path).absolutePath(), album};
        const auto it = albums.constFind(key);
        if (it == albums.cend()) {
            albums.insert(key, groups.size());
            groups.push_back({{path}, true});
        } else {
            groups[*it].paths << path;
        }
    }
    return groups;
}

LoudnessScan::LoudnessScan(Decoder& decoder, QStringList paths, bool albums, QObject* parent)
    : QObject(parent), decoder_(decoder), paths_(std::move(paths)), albums_(albums) {
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

LoudnessScan::~LoudnessScan() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

void LoudnessScan::Start() {
    if (thread_.joinable() || done_) return;
    thread_ = std::thread([this] { Run(); });
    poll_.start();
}

int LoudnessScan::Progress() const {
    if (done_.load()) return 1000;
    const long long total = std::max(total_.load(), 1);
    const long long part = __atomic_load_n(&part_, __ATOMIC_RELAXED);
    return static_cast<int>((1000LL * before_.load() + part * groupSize_.load()) / total);
}

void LoudnessScan::Poll() {
    emit progressed(Progress());
    if (!done_.load()) return;
    poll_.stop();
    thread_.join();
    emit finished(written_.load(), failed_.load(), cancelled_.load());
}

void LoudnessScan::Run() {
    const auto albumOf = [this](const QString& path) -> QString {
        char text[1024] = {};
        const int32_t n = decoder_.getTagText(path, VBMP3_TEXT_TAG, 2, text, sizeof text);
        return n > 0 ? QString::fromUtf8(text) : QString();
    };
    const std::vector<LoudnessGroup> groups =
        albums_ ? GroupByAlbum(paths_, albumOf) : GroupByAlbum(paths_, [](const QString&) { return QString(); });
    int total = 0;
    for (const LoudnessGroup& g : groups) total += static_cast<int>(g.paths.size());
    total_ = total;
    for (const LoudnessGroup& g : groups) {
        if (__atomic_load_n(&cancel_, __ATOMIC_RELAXED)) break;
        std::vector<ReplayGainInfo> out(static_cast<size_t>(g.paths.size()));
        __atomic_store_n(&part_, 0, __ATOMIC_RELAXED);
        groupSize_ = static_cast<int>(g.paths.size());
        const int32_t r = decoder_.analyzeLoudness(g.paths, g.album, out.data(), &part_, &cancel_);
        if (r < 0) {
            cancelled_ = true;
            break;
        }
        for (int i = 0; i < g.paths.size(); ++i) {
            ReplayGainInfo& rg = out[static_cast<size_t>(i)];
            if (!g.album) rg.flags &= VBMP3_RG_TRACK_GAIN | VBMP3_RG_TRACK_PEAK;
            if (rg.flags == 0 || !decoder_.setReplayGain(g.paths[i], &rg)) {
                qCWarning(lcPlatform, "loudness scan: no ReplayGain written to %s", qPrintable(g.paths[i]));
                ++failed_;
            } else {
                ++written_;
            }
        }
        groupSize_ = 0;
        before_ += static_cast<int>(g.paths.size());
    }
    if (__atomic_load_n(&cancel_, __ATOMIC_RELAXED)) cancelled_ = true;
    done_ = true;
}

}  // namespace quorvex::platform
