// FormTag, the tag editor window ("Tag Information"): shows the editor's
// TagForm and hands the user's edits and button presses to the TagEditor.
// Closing only hides it while the program runs.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "tags/tag_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorvex::tags {

class FormTag : public QWidget {
    Q_OBJECT
  public:
    // appClosing: AppClosing, set once the shut-down sequence unloads the
    // windows; it must outlive the window.
    FormTag(TagEditorPort port, const bool& appClosing, QWidget* parent = nullptr);

    TagEditor& editor() { return editor_; }
    void SetGenres(const QStringList& names);
    // RefreshTagWindow and ClearTagWindow.
    void Refresh() { editor_.Refresh(); }
    void Clear() { editor_.Clear(); }

    // The controls, for tests and screenshots.
    QLineEdit* tagText(int i) const { return tagText_[static_cast<size_t>(i)]; }
    QLabel* tagLabel(int i) const { return tagLabel_[static_cast<size_t>(i)]; }
    QLabel* infoLabel(int i) const { return infoLabel_[static_cast<size_t>(i)]; }
    QComboBox* genreList() const { return combo_; }
    QRadioButton* id3Option() const { return option3_; }
    QRadioButton* siOption() const { return option4_; }
    QPushButton* addButton() const { return cmd18_; }
    QPushButton* updateButton() const { return cmd19_; }
    QPushButton* reloadButton() const { return cmd20_; }
    QPushButton* renameButton() const { return cmd21_; }
    QPushButton* convertButton() const { return cmd22_; }
    // "音量解析": the shown file's loudness, written as its track ReplayGain.
    QPushButton* loudnessButton() const { return loudness_; }
    QLineEdit* proposal() const { return text1_; }
    QLabel* picture() const { return picture_; }
    QPushButton* setPictureButton() const { return setPicture_; }
    QPushButton* removePictureButton() const { return removePicture_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;  // another skin's palette repaints the boxes
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void sync();
    void paintBox(QWidget* w, bool enabled);

    TagEditor editor_;
    const bool& appClosing_;
    std::array<QLineEdit*, 10> tagText_{};
    std::array<QLabel*, 12> tagLabel_{};
    std::array<QLabel*, 8> infoLabel_{};
    QComboBox* combo_ = nullptr;
    QRadioButton* option3_ = nullptr;
    QRadioButton* option4_ = nullptr;
    QPushButton* cmd18_ = nullptr;
    QPushButton* cmd19_ = nullptr;
    QPushButton* cmd20_ = nullptr;
    QPushButton* cmd21_ = nullptr;
    QPushButton* cmd22_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLabel* picture_ = nullptr;
    QPushButton* setPicture_ = nullptr;
    QPushButton* removePicture_ = nullptr;
    QByteArray shownPicture_;
    QPushButton* loudness_ = nullptr;
    platform::Decoder* decoder_ = nullptr;
    player::PlayerState* state_ = nullptr;
};

}  // namespace quorvex::tags
