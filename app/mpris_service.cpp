#include "app/mpris_service.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QTimer>

#include "app/desktop_entry.h"
#include "platform/regular_file.h"
#include "player/hooks.h"
#include "player/player.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "tags/cover_art.h"

namespace quorvex::app {

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kBusName[] = "org.mpris.MediaPlayer2.quorvex";

// D-Bus wants the track id as an object path.
QVariantMap DBusMetadata(const MprisTrack& track) {
    QVariantMap m = MetadataOf(track);
    const auto id = m.find(QStringLiteral("mpris:trackid"));
    if (id != m.end()) *id = QVariant::fromValue(QDBusObjectPath(id->toString()));
    return m;
}

// The values of the properties that follow the player, by name.
QVariantMap ChangingProperties(const MprisStatus& s) {
    return {{QStringLiteral("PlaybackStatus"), s.playbackStatus},
            {QStringLiteral("CanPlay"), s.canPlay},
            {QStringLiteral("CanPause"), s.canPause},
            {QStringLiteral("CanSeek"), s.canSeek},
            {QStringLiteral("CanGoNext"), s.canGoNext},
            {QStringLiteral("CanGoPrevious"), s.canGoPrevious},
            {QStringLiteral("LoopStatus"), s.loopStatus},
            {QStringLiteral("Shuffle"), s.shuffle},
            {QStringLiteral("Volume"), s.volume},
            {QStringLiteral("Metadata"), DBusMetadata(s.track)}};
}

// A session bus is there to reach: named by the environment, or the
// user's bus socket. Without either, no connection is tried (libdbus
// would otherwise try to launch one).
bool SessionBusExpected() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

}  // namespace

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
  public:
    MprisRootAdaptor(MprisService* s) : QDBusAbstractAdaptor(s), s_(s) {}
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Quorvex"); }
    QString desktopEntry() const { return QStringLiteral("quorvex"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return DesktopMimeTypes(); }
  public slots:
    void Raise() { s_->Raise(); }
    void Quit() { s_->Quit(); }

  private:
    MprisService* s_;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
  public:
    MprisPlayerAdaptor(MprisService* s, player::Player& p) : QDBusAbstractAdaptor(s), s_(s), p_(p) {}
    QString playbackStatus() const { return s_->status().playbackStatus; }
    double rate() const { return 1.0; }
    void setRate(double) {}  // one rate only
    QVariantMap metadata() const { return DBusMetadata(s_->status().track); }
    // Read as the player stands, so that a write reads back at once.
    QString loopStatus() const { return LoopStatusOf(p_.state().PlayMode); }
    void setLoopStatus(const QString& value) { s_->control().SetLoopStatus(value); }
    bool shuffle() const { return ShuffleOf(p_.state().PlayMode); }
    void setShuffle(bool value) { s_->control().SetShuffle(value); }
    double volume() const { return p_.shared().VolumePercent / 100.0; }
    void setVolume(double value) { s_->control().SetVolume(value); }
    qlonglong position() const { return s_->positionUs(); }
    bool canGoNext() const { return s_->status().canGoNext; }
    bool canGoPrevious() const { return s_->status().canGoPrevious; }
    bool canPlay() const { return s_->status().canPlay; }
    bool canPause() const { return s_->status().canPause; }
    bool canSeek() const { return s_->status().canSeek; }
    bool canControl() const { return true; }
  public slots:
    void Next() { s_->control().Next(); }
    void Previous() { s_->control().Previous(); }
    void Pause() { s_->control().Pause(); }
    void PlayPause() { s_->control().PlayPause(); }
    void Stop() { s_->control().Stop(); }
    void Play() { s_->control().Play(); }
    void Seek(qlonglong offset) { s_->Seek(offset); }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        s_->SetPosition(trackId.path(), position);
    }
    void OpenUri(const QString& uri) { s_->OpenUri(uri); }
  signals:
    void Seeked(qlonglong position);

  private:
    MprisService* s_;
    player::Player& p_;
};

MprisService::MprisService(player::Player& player, std::function<void()> raise,
                           std::function<void()> quit, QObject* parent)
    : QObject(parent), p_(player), control_(player), raise_(std::move(raise)),
      quit_(std::move(quit)) {
    track_.trackId = QString::fromLatin1(kMprisNoTrack);
    status_ = control_.status(track_);
}

MprisService::~MprisService() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(busName_);
}

bool MprisService::Register() {
    if (registered_) return true;
    if (attempted_ || !SessionBusExpected()) return false;
    attempted_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this, p_);
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this)) return false;
    // A second program folder may run its own copy: it takes a name of its own.
    busName_ = QString::fromLatin1(kBusName);
    if (!bus.registerService(busName_)) {
        busName_ += QStringLiteral(".instance") + QString::number(getpid());
        if (!bus.registerService(busName_)) {
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
            busName_.clear();
            return false;
        }
    }
    registered_ = true;
    status_ = control_.status(CurrentTrack());
    return true;
}

// The track of the last change, with the length as it stands now (the
// player learns it while loading).
MprisTrack MprisService::CurrentTrack() const {
    const auto& st = p_.state();
    if (st.CurrentFile.isEmpty()) return MprisTrack{QString::fromLatin1(kMprisNoTrack), {}, {}, {}, {}, 0, {}};
    MprisTrack t = track_;
    if (st.CurrentFile == t.path) t.lengthUs = int64_t{st.TrackLenSec} * 1000000;
    return t;
}

void MprisService::TrackChanged() {
    const auto& st = p_.state();
    MprisTrack t;
    if (st.CurrentFile.isEmpty()) {
        t.trackId = QString::fromLatin1(kMprisNoTrack);
    } else {
        t.trackId = QStringLiteral("/org/quorvex/Quorvex/track/") + QString::number(++trackCount_);
        t.path = st.CurrentFile;
        // The display's title slot says "no title" (or "WAVE PCM") and the
        // artist slot the file's name when there is no tag: the name is
        // then the title.
        const QString name = FileNameOf(t.path);
        t.title = p_.titleSlot();
        t.artist = p_.artistSlot();
        if (t.title.isEmpty() || t.title == QLatin1String("no title") ||
            t.title == QLatin1String("WAVE PCM")) {
            t.title = name;
        }
        if (t.artist == name) t.artist.clear();
        const int16_t code = st.FileTypeEngine();
        if (code >= player::kTypeWavePcm && code <= player::kTypeRmp) {  // the decoder's
            TagInfo tag{};
            if (p_.decoder().getTagInfo(&tag) != 0) {
                t.album = CutAtNul(ReadField(tag.album, sizeof tag.album)).trimmed();
            }
        }
    }
    t.artUrl = artUrlOf(t.path);
    track_ = t;
    Changed();
}

QString MprisService::artUrlOf(const QString& path) {
    if (path.isEmpty()) return {};
    return art_.UrlFor(tags::FindCoverArt(p_.decoder(), path));
}

void MprisService::DisplayReset() {
    if (track_.artUrl.isEmpty() || p_.state().CurrentFile == track_.path) return;
    track_.artUrl.clear();
    Changed();
}

void MprisService::TagRead() {
    if (track_.path.isEmpty() || p_.state().CurrentFile != track_.path) return;
    const QString url = artUrlOf(track_.path);
    if (url == track_.artUrl) return;
    track_.artUrl = url;
    Changed();
}

void MprisService::Changed() {
    if (updatePending_) return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        Update();
    });
}

void MprisService::Update() {
    const MprisStatus now = control_.status(CurrentTrack());
    const QStringList names = ChangedProperties(status_, now);
    status_ = now;
    if (!registered_ || names.isEmpty()) return;
    const QVariantMap all = ChangingProperties(now);
    QVariantMap changed;
    for (const QString& name : names) changed.insert(name, all.value(name));
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::EmitSeeked() {
    if (!registered_) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QString::fromLatin1(kPlayerInterface),
                                                     QStringLiteral("Seeked"));
    signal << qlonglong{control_.positionUs()};
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::Seek(int64_t offsetUs) {
    control_.Seek(offsetUs);  // Seeked follows through the player
}

void MprisService::SetPosition(const QString& trackId, int64_t positionUs) {
    control_.SetPosition(trackId, CurrentTrack().trackId, positionUs);
}

void MprisService::OpenUri(const QString& uri) {
    // A file only: the path is played as a path, never read as options.
    const QString path = LocalPathOfUri(uri);
    if (!path.isEmpty() && platform::IsRegularFile(path) && openFile) openFile(path);
}

void AttachMpris(player::Player& player, MprisService& service) {
    using player::Player;
    QObject::connect(&player, &Player::trackChanged, &service, &MprisService::TrackChanged);
    QObject::connect(&player, &Player::statusShown, &service, &MprisService::Changed);
    QObject::connect(&player, &Player::seeked, &service, &MprisService::EmitSeeked);
    QObject::connect(&player, &Player::playModeChanged, &service, &MprisService::Changed);
    QObject::connect(&player, &Player::volumeChanged, &service, &MprisService::Changed);
    QObject::connect(&player, &Player::displayReset, &service, &MprisService::DisplayReset);
    QObject::connect(&player, &Player::tagInfoChanged, &service, &MprisService::TagRead);
}

}  // namespace quorvex::app

#include "mpris_service.moc"
