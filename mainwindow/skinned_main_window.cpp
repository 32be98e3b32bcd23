#include "mainwindow/skinned_main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "mainwindow/skin_palette.h"
#include "mainwindow/skin_widgets.h"
#include "platform/canvas_widget.h"
#include "platform/program_folder.h"
#include "platform/window_placement.h"
#include "player/number_format.h"
#include "player/version.h"

namespace quorvex::mainwindow {

namespace {

// Skin sizes are bounded so that a mistaken value cannot ask for a
// gigantic window or picture; positions stay where Qt can place them.
constexpr int kMaxSkinExtent = 4096;
constexpr int kMaxSkinPosition = 32767;
QRect Bounded(const QRect& r) {
    return QRect(std::clamp(r.left(), -kMaxSkinPosition, kMaxSkinPosition),
                 std::clamp(r.top(), -kMaxSkinPosition, kMaxSkinPosition),
                 std::clamp(r.width(), 0, kMaxSkinExtent),
                 std::clamp(r.height(), 0, kMaxSkinExtent));
}
QPoint Bounded(const SkinPlace& p) { return Bounded(QRect(p.left, p.top, 0, 0)).topLeft(); }
}  // namespace

// The panel's view of the player, the host and Picture1.
class SkinnedMainWindow::Environment : public PanelEnvironment {
  public:
    explicit Environment(SkinnedMainWindow& w) : w_(w) {}
    int16_t PlayState() const override { return w_.player_.PlayState(); }
    int16_t PitchMode() const override { return w_.player_.PitchMode(); }
    int16_t TimeMode() const override { return w_.host_.TimeMode(); }
    int32_t TrackLenSec() const override { return w_.player_.TrackLenSec(); }
    bool TimerActive(int n) const override { return w_.host_.TimerActive(n); }
    void SetTimerActive(int n, bool on) override { w_.host_.SetTimerActive(n, on); }
    void ClearVisualization() override { w_.ClearPicture1(); }
    void ClearLyricsWindow() override { w_.host_.ClearLyricsWindow(); }

  private:
    SkinnedMainWindow& w_;
};

SkinnedMainWindow::SkinnedMainWindow(player::Transport& player, MainWindowHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      player_(player),
      host_(host),
      env_(std::make_unique<Environment>(*this)),
      panel_(*env_) {
    platform::EnsureJapaneseFontSubstitutes();
    setWindowTitle("Quorvex");
    platform::MarkAnchor(*this);  // the other windows open beside it
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    CreateMenus();
    // Sees the key events of forwarded windows and the mouse events that
    // keep the window's position true (eventFilter).
    qApp->installEventFilter(this);
    connect(&panel_, &DisplayPanel::labelChanged, this,
            [this](int i) { labels_[i]->setText(panel_.Label(i)); });
    connect(&panel_, &DisplayPanel::italicChanged, this, [this](int i) { ApplyLabelFont(i); });
    connect(&panel_, &DisplayPanel::seekBarChanged, this, &SkinnedMainWindow::RedrawSeekBar);
    for (int i = 0; i < DisplayPanel::kLabels; ++i) labels_[i]->setText(panel_.Label(i));
}

SkinnedMainWindow::~SkinnedMainWindow() = default;

void SkinnedMainWindow::ShowVersionText(bool afterError) {
    panel_.SetLabel(0, VersionText(player::kVersionMajor, player::kVersionMinor, afterError));
}

void SkinnedMainWindow::CreateControls() {
    // Pictures first so that labels and buttons lie above them.
    picture5_ = new PicturePanel(this);
    picture6_ = new SeekBar(this);
    picture10_ = new VolumeBar(this);
    picture1_ = new platform::CanvasWidget(picture1Canvas_, this);
    picture1_->hide();
    lyricsPicture_ = new PicturePanel(this);
    art_ = new ArtPanel(this);
    art_->hide();
    PicturePanel* panels[] = {picture5_, picture6_, picture10_, lyricsPicture_};
    for (PicturePanel* p : panels) p->hide();

    static const char* const kCmdTips[7] = {"再生 / 停止", "一時停止", "前の曲", "次の曲",
                                            "ピッチを下げる (P↓)", "ピッチを上げる (P↑)",
                                            "倍速再生 (×2)"};
    static const char* const kTaskTips[7] = {"プレイリスト", "各種設定",   "タグ情報", "ファイル変換",
                                             "ヘルプ",       "トレイに格納", "Quorvexの終了"};
    for (int i = 0; i < 7; ++i) {
        cmd_[i] = new SkinButton(this);
        task_[i] = new SkinButton(this);
        cmd_[i]->setToolTip(QString::fromUtf8(kCmdTips[i]));
        task_[i]->setToolTip(QString::fromUtf8(kTaskTips[i]));
        cmd_[i]->hide();
        task_[i]->hide();
        connect(cmd_[i], &SkinButton::mousePressed, this,
                [this, i](Qt::MouseButton b, QPoint) { cmdPicture_MouseDown(i, b); });
        connect(cmd_[i], &SkinButton::mouseReleased, this,
                [this, i](Qt::MouseButton b, QPoint p) { cmdPicture_MouseUp(i, b, p); });
        connect(task_[i], &SkinButton::mousePressed, this,
                [this, i](Qt::MouseButton b, QPoint) { taskPicture_MouseDown(i, b); });
        connect(task_[i], &SkinButton::mouseReleased, this,
                [this, i](Qt::MouseButton b, QPoint p) { taskPicture_MouseUp(i, b, p); });
    }
    for (int i = 0; i < DisplayPanel::kLabels; ++i) {
        labels_[i] = new SkinTextLabel(this);
        labels_[i]->hide();
        connect(labels_[i], &SkinTextLabel::doubleClicked, this,
                [this, i](Qt::MouseButton) { mainLabel_DblClick(i); });
        connect(labels_[i], &SkinTextLabel::mouseReleased, this,
                [this, i](Qt::MouseButton b, QPoint) { mainLabel_MouseUp(i, b); });
    }
    // The right button on a control with no use for it opens the main menu,
    // as on the background; the control panel and the display keep theirs.
    auto menuOnRight = [this](QWidget* control) {
        return [this, control](Qt::MouseButton b, QPoint at) {
            if (b == Qt::RightButton) PopupMainMenu(control->mapToGlobal(at));
        };
    };
    for (int i = 0; i < 7; ++i) {
        connect(cmd_[i], &SkinButton::mouseReleased, this, menuOnRight(cmd_[i]));
        connect(task_[i], &SkinButton::mouseReleased, this, menuOnRight(task_[i]));
    }
    for (SkinTextLabel* label : labels_)
        connect(label, &SkinTextLabel::mouseReleased, this, menuOnRight(label));
    for (PicturePanel* p : {static_cast<PicturePanel*>(picture6_),
                            static_cast<PicturePanel*>(picture10_), lyricsPicture_})
        connect(p, &PicturePanel::mouseReleased, this, menuOnRight(p));
    connect(picture5_, &PicturePanel::mousePressed, this, &SkinnedMainWindow::Picture5_MouseDown);
    connect(picture5_, &PicturePanel::mouseReleased, this, &SkinnedMainWindow::Picture5_MouseUp);
    connect(picture1_, &platform::CanvasWidget::mouseReleased, this,
            [this](Qt::MouseButton b, QPoint) { Picture1_MouseUp(b); });
    connect(picture6_, &SeekBar::seekRequested, &player_,
            [this](int x, int width) { player_.SeekToPosition(x, width); });
}

void SkinnedMainWindow::ClearPicture1() {
    picture1Canvas_.Clear();
    picture1Canvas_.Refresh();
}

SkinTextLabel* SkinnedMainWindow::mainLabel(int i) const {
    return i >= 0 && i < 9 ? labels_[i] : nullptr;
}
SkinButton* SkinnedMainWindow::cmdPicture(int i) const {
    return i >= 0 && i < 7 ? cmd_[i] : nullptr;
}
SkinButton* SkinnedMainWindow::taskPicture(int i) const {
    return i >= 0 && i < 7 ? task_[i] : nullptr;
}

void SkinnedMainWindow::ApplyLabelFont(int i) {
    QFont f =
        SkinFont(i < 9 ? layout_.labels[i].fontSize : 0, QFont(SkinFontFamily()), logicalDpiX());
    if (i < 2) f.setItalic(panel_.Italic(i));
    labels_[i]->setFont(f);
}

void SkinnedMainWindow::LoadSkin(const QString& path, SkinRequest request) {
    const SkinChoice choice = ChooseSkinFile(path, request);
    for (const QString& m : choice.messages) host_.CriticalMessage(m);
    host_.SetSkinName(choice.skinName);
    hide();
    layout_ = ReadSkinFile(choice.folder + choice.file);
    ApplyLayout(layout_);
    LoadPictures(choice.folder);
    if (layout_.volumeBar.used()) DrawVolumeBar(host_.VolumePercent());
    ShapeWindow(choice);
    RedrawSeekBar();
    skinFolder_ = QDir(choice.folder).dirName();
    MarkSkinInUse();
    update();
    emit skinLoaded();
}

QColor SkinnedMainWindow::SkinBackdrop() const {
    const QColor average = AverageColour(background_);
    return average.isValid() ? average : backColour_;
}

QColor SkinnedMainWindow::SkinTitleColour() const { return layout_.labels[0].colour; }

void SkinnedMainWindow::ApplyLayout(const SkinLayout& s) {
    // Size and colour.
    if (s.width > 0 && s.height > 0)
        setFixedSize(std::min(s.width, kMaxSkinExtent), std::min(s.height, kMaxSkinExtent));
    backColour_ = s.background;

    // Labels.
    for (int i = 0; i < 9; ++i) {
        const SkinLabel& l = s.labels[i];
        labels_[i]->setVisible(l.visible());
        labels_[i]->setGeometry(Bounded(l.rect));
        ApplyLabelFont(i);
        labels_[i]->SetColour(l.colour);
    }

    // The lyrics panel, or the lyrics window.
    const bool lyricsOff = !s.lyrics.present;
    for (auto c : {OptionControl::LineOption1, OptionControl::LineOption3,
                   OptionControl::LineOption5, OptionControl::Check11})
        host_.SetOptionEnabled(c, lyricsOff);
    if (s.lyrics.present) {
        lyricsPicture_->show();
        lyricsPicture_->ClearSurface();
        if (QWidget* w = host_.Window(SecondaryWindow::Lyrics)) w->hide();
        host_.SetLyricsInWindow(false);
        lyricsPicture_->setGeometry(Bounded(s.lyrics.rect));
        lyricsPicture_->setFont(SkinFont(s.lyrics.fontSize, lyricsPicture_->font(), logicalDpiX()));
        host_.SetLyricsColor(3, s.lyrics.colour1);
        host_.SetLyricsColor(4, s.lyrics.colour2);
        lyricsPicture_->SetBackground(s.lyrics.background);
    } else {
        lyricsPicture_->hide();
        host_.SetLyricsInWindow(true);
        host_.ArrangeLyrics(true);
    }

    // Transport buttons (hidden in control-panel mode).
    const bool panelMode = host_.OptionChecked(OptionControl::Check7);
    for (int i = 0; i < 7; ++i) {
        cmd_[i]->setVisible(s.buttons[i].used() && !panelMode);
        cmd_[i]->move(Bounded(s.buttons[i]));
    }

    // The control panel.
    if (s.panel.used()) {
        picture5_->setVisible(host_.OptionChecked(OptionControl::Check7));
        host_.SetOptionEnabled(OptionControl::Check7, true);
        menuMain_[1]->setEnabled(true);
    } else {
        picture5_->hide();
        host_.SetOptionChecked(OptionControl::Check7, false);
        host_.SetOptionEnabled(OptionControl::Check7, false);
        menuMain_[1]->setEnabled(false);
    }
    picture5_->move(Bounded(s.panel));

    // Window buttons.
    for (int i = 0; i < 7; ++i) {
        task_[i]->setVisible(s.commands[i].used());
        task_[i]->move(Bounded(s.commands[i]));
    }

    // The visualization display.
    if (s.display.used()) {
        picture1_->show();
        host_.SetOptionEnabled(OptionControl::Check2, true);
        const int16_t state = player_.PlayState();
        host_.SetTimerActive(2, state != 0 && state != 3);
    } else {
        picture1_->hide();
        host_.SetOptionEnabled(OptionControl::Check2, false);
        host_.SetTimerActive(2, false);
    }
    picture1_->setGeometry(QRect(Bounded(s.display), QSize(85, 30)));

    // Seek bar and volume bar.
    picture6_->setVisible(s.seekBar.used());
    picture6_->setGeometry(Bounded(s.seekBar.rect));
    picture6_->SetBackground(s.seekBar.background);
    picture10_->setVisible(s.volumeBar.used());
    picture10_->setGeometry(Bounded(s.volumeBar.rect));
    picture10_->SetBackground(s.volumeBar.background);
    panel_.SetSeekBarWidth(picture6_->width());

    // The cover art.
    art_->setGeometry(Bounded(s.art.rect));
    art_->setVisible(s.art.used() && !art_->Art().isNull());
}

void SkinnedMainWindow::ShowArt(const QImage& image) {
    art_->SetArt(image);
    art_->setVisible(layout_.art.used() && !image.isNull());
}

void SkinnedMainWindow::LoadPictures(const QString& folder) {
    // A missing bitmap keeps the element's previous picture.
    const SkinFolder files(folder);
    auto load = [&files](const QString& name, QImage& into) {
        const QString path = files.path(name);
        if (path.isEmpty()) return false;
        QImage image(path);
        // A picture larger than any window counts as missing.
        if (image.isNull() || image.width() > kMaxSkinExtent || image.height() > kMaxSkinExtent)
            return false;
        into = image.convertToFormat(QImage::Format_RGB32);
        return true;
    };
    load("main_back.bmp", background_);
    if (load("main_bar.bmp", picture8_)) picture6_->resize(picture8_.size());
    if (load("main_vol.bmp", picture11_)) picture10_->resize(picture11_.size());
    QImage panel;
    if (load("main_panel.bmp", panel)) {
        picture5_->SetPicture(panel);
        picture5_->resize(panel.size());
    }
    for (int i = 0; i < 7; ++i) {
        QImage normal, pressed;
        const QString cmd = QString("cmd_") + kTransportButtonNames[i];
        if (load(cmd + "1.bmp", normal)) cmd_[i]->SetNormalPicture(normal);
        if (load(cmd + "2.bmp", pressed)) cmd_[i]->SetPressedPicture(pressed);
        const QString btn = QString("btn_") + kWindowButtonNames[i];
        if (load(btn + "1.bmp", normal)) task_[i]->SetNormalPicture(normal);
        if (load(btn + "2.bmp", pressed)) task_[i]->SetPressedPicture(pressed);
    }
    panel_.SetSeekBarWidth(picture6_->width());
}

void SkinnedMainWindow::ShapeWindow(const SkinChoice& choice) {
    if (layout_.box) {
        setMask(QRegion(0, 0, width(), height()));
        return;
    }
    const QString name = RegionFileFor(QString(), choice.file);
    const QString file = SkinFolder(choice.folder).path(name);
    const RegionResult r = ReadRegionFile(file.isEmpty() ? choice.folder + name : file);
    if (r.status == RegionStatus::Missing)
        host_.CriticalMessage(QString::fromUtf8(kRegionMissingMessage));
    else if (r.status == RegionStatus::Ok)
        setMask(r.region);
}

void SkinnedMainWindow::RedrawSeekBar() {
    picture6_->ClearSurface();
    const int fill = std::min(panel_.SeekFill(), picture8_.width());
    if (fill > 0 && !picture8_.isNull()) {
        PixelPainter p(&picture6_->Surface());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), picture8_, QRect(0, 0, fill, picture6_->height()));
    }
    picture6_->Refresh();
}

void SkinnedMainWindow::DrawVolumeBar(int percent) {
    picture10_->ClearSurface();
    const int h = picture10_->height();
    const int rows = static_cast<int>(RoundHalfEven(h * static_cast<double>(percent) / 100.0));
    if (rows > 0 && !picture11_.isNull()) {
        PixelPainter p(&picture10_->Surface());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, h - rows), picture11_, QRect(0, 0, picture10_->width(), rows));
    }
    picture10_->Refresh();
}

void SkinnedMainWindow::ApplyPanelMode(bool on) {
    menuMain_[1]->setChecked(on);
    if (on) {
        if (picture5_->x() > 0) {
            for (SkinButton* b : cmd_) b->hide();
            picture5_->show();
        }
    } else {
        for (SkinButton* b : cmd_)
            if (b->x() > 0) b->show();
        picture5_->hide();
    }
}

void SkinnedMainWindow::BuildSkinMenu() {
    for (int i = 1; i < skinName_.size(); ++i) {
        skinMenu_->removeAction(skinName_[i]);
        delete skinName_[i];
    }
    skinName_.resize(1);
    const QStringList names = SkinMenuEntries(platform::SkinRoots());
    for (const QString& name : names) {
        const int index = skinName_.size();
        QAction* a = skinMenu_->addAction(name);
        a->setCheckable(true);
        skinGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, index] { SkinNameClick(index); });
        skinName_.push_back(a);
    }
    MarkSkinInUse();
}

void SkinnedMainWindow::MarkSkinInUse() {
    for (int i = 0; i < skinName_.size(); ++i) {
        const QString name = i == 0 ? QStringLiteral("default") : skinName_[i]->text();
        skinName_[i]->setChecked(name.compare(skinFolder_, Qt::CaseInsensitive) == 0);
    }
}

QAction* SkinnedMainWindow::SkinNameItem(int index) const {
    return index >= 0 && index < skinName_.size() ? skinName_[index] : nullptr;
}

void SkinnedMainWindow::SkinNameClick(int index) {
    if (index < 0 || index >= skinName_.size()) return;
    // Item 0 is the "Default" entry for the folder "default".
    const QString name = index == 0 ? QString("default") : skinName_[index]->text();
    const QString file = FirstSkinFile(platform::SkinFolderOf(name));
    if (file.isEmpty()) {
        MarkSkinInUse();
        return;
    }
    LoadSkin(file, SkinRequest::Choice);
    show();
    update();
}

void SkinnedMainWindow::paintEvent(QPaintEvent*) {
    PixelPainter p(this);
    p.fillRect(rect(), backColour_);
    if (!background_.isNull()) p.drawImage(0, 0, background_);
}

void SkinnedMainWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    emit closed();
}

}  // namespace quorvex::mainwindow
