// The tag editor without widgets: the state of every control of FormTag as
// plain data, and the operations on it (refresh and clear, the ID3 and SI
// views, add tag, update, reload, MP3/RMP conversion, rename, the stream
// information). The window shows TagForm and hands the user's edits back;
// all reading and writing of the file goes through the decoder.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "platform/decoder.h"
#include "player/player_state.h"

namespace quorvex::tags {

inline constexpr char kUpdateError[] = "更新エラー";
inline constexpr char kInvalidName[] = "ファイル名が不正です";
inline constexpr char kRenameError[] = "ファイル名変換エラー";
inline constexpr char kAddCaption[] = "追加";
inline constexpr char kDeleteCaption[] = "削除";
inline constexpr char kSoftwareField[] = "Quorvex with VBMP3";
inline constexpr char kSetPictureCaption[] = "画像を設定...";
inline constexpr char kRemovePictureCaption[] = "画像を削除";
inline constexpr char kPictureError[] = "画像を読み込めません";
inline constexpr char kFolderPictureTip[] = "フォルダの画像: %1";

enum class View { None, Id3, Si };  // which view option is selected

struct TextControl {
    QString text;
    bool enabled = false;  // enabled boxes are white, disabled the window colour
};

struct TagForm {
    // tagText(0..9): title, artist, album, release, comment, copyright,
    // creator, source, software, keywords.
    std::array<TextControl, 10> tagText;
    // Combo1: the selected item (-1 none) and the edit field's text.
    TextControl genre;
    int genreIndex = -1;
    // Option3 (ID3) and Option4 (SI).
    bool id3Enabled = false;
    bool siEnabled = false;
    View view = View::None;
    bool addEnabled = false;      // Command18 "追加"
    bool updateEnabled = false;   // Command19 "更 新"
    bool reloadEnabled = false;   // Command20 "再読込"
    bool convertEnabled = false;  // Command22
    QString convertCaption = QString::fromUtf8(kAddCaption);
    TextControl proposal;         // Text1
    bool renameEnabled = false;   // Command21 "変換"
    // infoLabel(0..5) lit, infoLabel(6) and (7).
    std::array<bool, 6> flags{};
    QString info1, info2;
    // The cover picture beside the fields: its bytes (empty: none), the set
    // and remove buttons, and whether it differs from the file's (written
    // by update).
    QByteArray picture;
    bool setPictureEnabled = false;
    bool removePictureEnabled = false;
    bool pictureChanged = false;
    // The folder image shown while the tag has no picture, and its file.
    // Only shown: update never writes it.
    QByteArray folderPicture;
    QString folderPictureFile;
};

// What the editor needs from the program.
struct TagEditorPort {
    player::PlayerState* state = nullptr;  // CurrentFile, FileType, TrackFromList
    platform::Decoder* decoder = nullptr;
    std::function<bool()> RenameAllowed;      // ReName
    std::function<QString()> StandardFormat;  // ReNameS, read at each use
    std::function<QString(int index)> MainLabel;  // 4 bit rate, 5 sampling rate
    // The main window's title and artist lines; an empty text leaves its line.
    std::function<void(const QString& title, const QString& artist)> ShowTitles;
    std::function<void()> DetectFileType;
    std::function<void()> LoadTrack;
    std::function<void(const QString& text)> CriticalMessage;
    // Path cells of lists 0..2 holding the old path get the new one.
    std::function<void(const QString& oldPath, const QString& newPath)> RenameRows;
    std::function<void()> RefreshFolderList;
    // The picture file the user picks (a JPEG or PNG); empty when cancelled.
    std::function<QString()> ChoosePictureFile;
};

class TagEditor {
  public:
    explicit TagEditor(TagEditorPort port);

    const TagForm& form() const { return form_; }
    // Runs after every operation that changed the form (the window redraws).
    std::function<void()> changed;

    // The genre list: names of genres 0..255, item index = genre number.
    void SetGenres(const QStringList& names);
    const QStringList& genres() const { return genres_; }

    // RefreshTagWindow: the state for CurrentFile, then ShowStreamInfo.
    void Refresh();
    // ClearTagWindow: the empty, disabled state.
    void Clear();
    // A view option selected (runs its handler).
    void SelectView(View view);
    void ShowStreamInfo();

    // The user's edits.
    void EditText(int box, const QString& text);
    void EditGenreText(const QString& text);
    void SelectGenre(int index);
    void EditProposal(const QString& text);

    // The buttons.
    void AddTag();   // Command18
    void Update();   // Command19
    void Reload();   // Command20
    void Convert();  // Command22
    void Rename();   // Command21
    // "画像を設定...": the chosen file becomes the picture; "画像を削除".
    // Both take effect in the file with the next update.
    void ChoosePicture();
    void SetPictureFrom(const QString& file);
    void RemovePicture();

  private:
    void showId3View();
    void showSiView();
    void propose(const QString& ext);
    void showFilePicture();
    void clearFolderPicture();
    void notify();
    TagInfo tagRecord() const;
    // The tag's five texts whole (the record's where the decoder has none;
    // read: the record was filled).
    std::array<QString, 5> tagTexts(const TagInfo& tag, bool read) const;
    // The ID3 view's boxes and genre into the file, every text whole.
    int32_t writeTag();
    // The 17 SI fields into CurrentFile, every text whole.
    int32_t writeSi(const std::array<QString, 17>& fields);
    QString genreName(int32_t number) const;
    QString ext() const;

    TagEditorPort port_;
    TagForm form_;
    QStringList genres_;
};

// The SI field shown in box i (0..9): fields 0, 1, 2, 4, 3, 6, 7, 8, 9, 10.
inline constexpr int kSiFieldOfBox[10] = {0, 1, 2, 4, 3, 6, 7, 8, 9, 10};
inline constexpr int kSiGenreField = 5;

}  // namespace quorvex::tags
