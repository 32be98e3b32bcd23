#include "tags/tag_editor.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "player/record_fields.h"
#include "player/text_functions.h"
#include "playlist/name_template.h"
#include "tags/cover_art.h"
#include "tags/log.h"
#include "tags/lyrics_rename.h"
#include "tags/rename.h"
#include "tags/stream_info.h"

namespace quorvex::tags {

namespace {

QString FieldText(const char* field, std::size_t width) { return CutAtNul(ReadField(field, width)); }

// A field's whole text (no record width); nothing when the decoder has none.
std::optional<QString> WholeText(platform::Decoder& d, const QString& path, int32_t kind,
                                 int32_t field) {
    constexpr int32_t kMaxBytes = 1 << 20;
    std::vector<char> buf(512);
    int32_t n = d.getTagText(path, kind, field, buf.data(), static_cast<int32_t>(buf.size()));
    if (n < 0) return std::nullopt;
    if (n >= static_cast<int32_t>(buf.size())) {
        buf.resize(static_cast<std::size_t>(std::min(n, kMaxBytes)) + 1);
        n = d.getTagText(path, kind, field, buf.data(), static_cast<int32_t>(buf.size()));
        if (n < 0) return std::nullopt;
    }
    buf.back() = '\0';
    return CutAtNul(QString::fromUtf8(buf.data()));
}

// Texts handed to the decoder as C strings; they live as long as this.
class CTexts {
  public:
    explicit CTexts(const QStringList& texts) {
        for (const QString& t : texts) bytes_.push_back(t.toUtf8());
        for (const QByteArray& b : bytes_) pointers_.push_back(b.constData());
    }
    const char* const* data() const { return pointers_.data(); }

  private:
    std::vector<QByteArray> bytes_;
    std::vector<const char*> pointers_;
};

}  // namespace

TagEditor::TagEditor(TagEditorPort port) : port_(std::move(port)) {}

void TagEditor::notify() {
    if (changed) changed();
}

void TagEditor::SetGenres(const QStringList& names) { genres_ = names; }

QString TagEditor::genreName(int32_t number) const {
    return number >= 0 && number < genres_.size() ? genres_[number] : QString();
}

QString TagEditor::ext() const {
    // A WAVE file and a file decoded through FFmpeg keep their own extension.
    const int units = port_.state->FileType % 100;
    if (units == player::kTypeCoded || units == player::kTypeWavePcm ||
        units == player::kTypeWaveMpeg) {
        const QString own = QFileInfo(port_.state->CurrentFile).suffix();
        return own.isEmpty() ? QString() : '.' + own;
    }
    return form_.view == View::Si ? QStringLiteral(".rmp") : QStringLiteral(".mp3");
}

void TagEditor::Clear() {
    for (TextControl& box : form_.tagText) box = {};
    form_.genre = {};
    form_.genreIndex = -1;
    form_.id3Enabled = form_.siEnabled = false;
    form_.view = View::None;
    form_.addEnabled = form_.updateEnabled = form_.reloadEnabled = false;
    form_.convertEnabled = false;
    form_.convertCaption = QString::fromUtf8(kAddCaption);
    form_.proposal = {};
    form_.renameEnabled = false;
    form_.flags = {};
    form_.info1.clear();
    form_.info2.clear();
    form_.picture.clear();
    form_.setPictureEnabled = form_.removePictureEnabled = form_.pictureChanged = false;
    clearFolderPicture();
    notify();
}

void TagEditor::Refresh() {
    form_.view = View::None;
    form_.proposal.text.clear();
    const player::PlayerState& st = *port_.state;
    const int units = st.FileType % 100;
    const int hundreds = st.FileType % 1000 / 100;
    if (st.CurrentFile.isEmpty()) {
        // No track (also after a failed load, whose type code is stale).
        Clear();
    } else if (units == player::kTypeRmp) {
        form_.id3Enabled = form_.siEnabled = true;
        form_.addEnabled = false;
        form_.updateEnabled = form_.reloadEnabled = true;
        form_.convertCaption = QString::fromUtf8(kDeleteCaption);
        form_.convertEnabled = true;
        SelectView(View::Si);
    } else if (units == player::kTypeCoded) {
        // The format's own tag, in the ID3 view (made when the file has none).
        form_.id3Enabled = true;
        form_.siEnabled = false;
        form_.addEnabled = false;
        form_.updateEnabled = form_.reloadEnabled = true;
        form_.convertCaption = QString::fromUtf8(kAddCaption);
        form_.convertEnabled = false;
        SelectView(View::Id3);
    } else if (hundreds == 1 || hundreds == 2) {
        form_.id3Enabled = true;
        form_.siEnabled = false;
        form_.addEnabled = false;
        form_.updateEnabled = form_.reloadEnabled = true;
        form_.convertCaption = QString::fromUtf8(kAddCaption);
        form_.convertEnabled = units != player::kTypeWavePcm && units != player::kTypeWaveMpeg;
        SelectView(View::Id3);
    } else {
        Clear();
        form_.addEnabled = units == player::kTypeMp3;
    }
    ShowStreamInfo();
    notify();
}

void TagEditor::SelectView(View view) {
    form_.view = view;
    if (view == View::Id3) showId3View();
    if (view == View::Si) showSiView();
    notify();
}

void TagEditor::showId3View() {
    for (int i = 0; i < 10; ++i) {
        form_.tagText[i].enabled = i < 5;
        if (i >= 5) form_.tagText[i].text.clear();
    }
    form_.genre.enabled = true;
    TagInfo tag{};
    const bool read = port_.decoder->getTagInfo(&tag) != 0;
    const std::array<QString, 5> texts = tagTexts(tag, read);
    for (int i = 0; i < 5; ++i) form_.tagText[i].text = texts[i];
    SelectGenre(tag.genre);
    propose(ext());
    showFilePicture();
}

void TagEditor::showSiView() {
    for (TextControl& box : form_.tagText) box.enabled = true;
    form_.genre.enabled = true;
    auto si = std::make_unique<SiInfo>();
    *si = {};
    const QString& file = port_.state->CurrentFile;
    const bool read = port_.decoder->getListInfoExVB(file, si.get()) != 0;
    // The whole text of an INFO field where the record's width cut it.
    auto field = [&](int f) {
        const QString record = FieldText(si->field[f], sizeof si->field[0]);
        if (!read) return record;
        return WholeText(*port_.decoder, file, VBMP3_TEXT_SI, f).value_or(record);
    };
    for (int i = 0; i < 10; ++i) form_.tagText[i].text = field(kSiFieldOfBox[i]);
    EditGenreText(field(kSiGenreField));
    propose(ext());
    showFilePicture();
}

void TagEditor::showFilePicture() {
    // A picture that does not decode is shown as none (and kept until set
    // or removed).
    const QByteArray bytes = platform::ReadPicture(*port_.decoder, port_.state->CurrentFile);
    form_.picture = DecodePicture(bytes).isNull() ? QByteArray() : bytes;
    form_.pictureChanged = false;
    form_.setPictureEnabled = true;
    form_.removePictureEnabled = !bytes.isEmpty();
    clearFolderPicture();
    if (!bytes.isEmpty()) return;
    for (const QString& file : FolderImagesOf(port_.state->CurrentFile)) {
        form_.folderPicture = PictureFileForTag(file);
        if (form_.folderPicture.isEmpty()) continue;
        form_.folderPictureFile = file;
        return;
    }
}

void TagEditor::clearFolderPicture() {
    form_.folderPicture.clear();
    form_.folderPictureFile.clear();
}

void TagEditor::ChoosePicture() {
    if (!form_.setPictureEnabled || !port_.ChoosePictureFile) return;
    const QString file = port_.ChoosePictureFile();
    if (!file.isEmpty()) SetPictureFrom(file);
}

void TagEditor::SetPictureFrom(const QString& file) {
    if (!form_.setPictureEnabled) return;
    const QByteArray bytes = PictureFileForTag(file);
    if (bytes.isEmpty()) {
        qCWarning(lcTags, "%s is no JPEG or PNG picture that can be read", qPrintable(file));
        if (port_.CriticalMessage) port_.CriticalMessage(QString::fromUtf8(kPictureError));
        return;
    }
    form_.picture = bytes;
    form_.pictureChanged = true;
    form_.removePictureEnabled = true;
    clearFolderPicture();
    notify();
}

void TagEditor::RemovePicture() {
    if (!form_.removePictureEnabled) return;
    form_.picture.clear();
    form_.pictureChanged = true;
    form_.removePictureEnabled = false;
    clearFolderPicture();
    notify();
}

void TagEditor::propose(const QString& ext) {
    const bool allowed = port_.RenameAllowed && port_.RenameAllowed();
    form_.proposal.enabled = allowed;
    form_.renameEnabled = allowed;
    if (!allowed) {
        form_.proposal.text.clear();
        return;
    }
    const QString format = port_.StandardFormat ? port_.StandardFormat() : QString();
    form_.proposal.text =
        playlist::BuildFileName(format, form_.tagText[0].text, form_.tagText[1].text,
                                form_.tagText[2].text, form_.genre.text) +
        ext;
}

void TagEditor::ShowStreamInfo() {
    MpegInfo info{};
    if (port_.decoder->getMpegInfo(&info) == 0) {
        // A decoder file without MPEG audio: what is true of it, in the same
        // lines (never the previous track's). Other tracks leave them.
        const player::PlayerState& st = *port_.state;
        const int units = st.FileType % 100;
        if (st.CurrentFile.isEmpty() ||
            (units != player::kTypeWavePcm && units != player::kTypeCoded))
            return;
        AudioFormat format{};
        const bool readOnly = FileReadOnly(st.CurrentFile);
        StreamInfo s;
        s.flags[5] = readOnly;
        if (port_.decoder->getAudioFormat(st.CurrentFile, &format) != 0)
            s = MakeFormatInfo(format, readOnly);
        form_.flags = s.flags;
        form_.info1 = s.line1;
        form_.info2 = s.line2;
        notify();
        return;
    }
    auto label = [this](int i) { return port_.MainLabel ? port_.MainLabel(i) : QString(); };
    const StreamInfo s = MakeStreamInfo(info, label(4), label(5),
                                        FileReadOnly(port_.state->CurrentFile));
    form_.flags = s.flags;
    form_.info1 = s.line1;
    form_.info2 = s.line2;
    notify();
}

void TagEditor::EditText(int box, const QString& text) {
    if (box >= 0 && box < 10) form_.tagText[box].text = text;
}

void TagEditor::EditGenreText(const QString& text) {
    form_.genre.text = text;
    // Names 192..255 are empty: an empty text selects nothing.
    form_.genreIndex = text.isEmpty() ? -1 : static_cast<int>(genres_.indexOf(text));
}

void TagEditor::SelectGenre(int index) {
    const bool inList = index >= 0 && index < genres_.size();
    form_.genreIndex = inList ? index : -1;
    form_.genre.text = inList ? genres_[index] : QString();
}

void TagEditor::EditProposal(const QString& text) { form_.proposal.text = text; }

std::array<QString, 5> TagEditor::tagTexts(const TagInfo& tag, bool read) const {
    const std::array<QString, 5> record = {
        FieldText(tag.title, sizeof tag.title), FieldText(tag.artist, sizeof tag.artist),
        FieldText(tag.album, sizeof tag.album), FieldText(tag.year, sizeof tag.year),
        FieldText(tag.comment, sizeof tag.comment)};
    if (!read) return record;
    std::array<QString, 5> texts;
    for (int i = 0; i < 5; ++i) {
        texts[i] = WholeText(*port_.decoder, port_.state->CurrentFile, VBMP3_TEXT_TAG, i)
                       .value_or(record[i]);
    }
    return texts;
}

int32_t TagEditor::writeTag() {
    const TagInfo tag = tagRecord();
    QStringList boxes;
    for (int i = 0; i < 5; ++i) boxes << form_.tagText[i].text;
    const CTexts texts(boxes);
    return port_.decoder->setTagText(port_.state->CurrentFile, &tag, texts.data(), 1, 1);
}

int32_t TagEditor::writeSi(const std::array<QString, 17>& fields) {
    auto si = std::make_unique<SiInfo>();
    *si = {};
    const std::size_t width = sizeof si->field[0];
    for (int f = 0; f < 17; ++f) WriteField(si->field[f], width, fields[f]);
    const CTexts texts(QStringList(fields.begin(), fields.end()));
    return port_.decoder->setListText(port_.state->CurrentFile, si.get(), texts.data());
}

TagInfo TagEditor::tagRecord() const {
    TagInfo tag{};
    WriteField(tag.title, sizeof tag.title, form_.tagText[0].text);
    WriteField(tag.artist, sizeof tag.artist, form_.tagText[1].text);
    WriteField(tag.album, sizeof tag.album, form_.tagText[2].text);
    WriteField(tag.year, sizeof tag.year, form_.tagText[3].text);
    WriteField(tag.comment, sizeof tag.comment, form_.tagText[4].text);
    tag.genre = form_.genreIndex;
    return tag;
}

void TagEditor::AddTag() {
    if (writeTag() == 0) {
        qCWarning(lcTags, "cannot add a tag to %s", qPrintable(port_.state->CurrentFile));
        form_.addEnabled = false;
        notify();
        return;
    }
    if (port_.ShowTitles) port_.ShowTitles(form_.tagText[0].text, form_.tagText[1].text);
    if (port_.DetectFileType) port_.DetectFileType();
    Refresh();
}

void TagEditor::Update() {
    int32_t result = 0;
    if (form_.view == View::Id3) {
        result = writeTag();
    } else if (form_.view == View::Si) {
        std::array<QString, 17> fields;  // 11 to 16 written empty
        for (int i = 0; i < 10; ++i) fields[kSiFieldOfBox[i]] = form_.tagText[i].text;
        fields[kSiGenreField] = form_.genre.text;
        result = writeSi(fields);
    } else {
        return;
    }
    if (result != 0 && form_.pictureChanged) {
        const QByteArray& bytes = form_.picture;
        result = port_.decoder->setPicture(port_.state->CurrentFile,
                                           bytes.isEmpty() ? nullptr : bytes.constData(),
                                           static_cast<int32_t>(bytes.size()));
        if (result != 0) form_.pictureChanged = false;
    }
    if (result == 0) {
        qCWarning(lcTags, "cannot write the tag of %s", qPrintable(port_.state->CurrentFile));
        if (port_.CriticalMessage) port_.CriticalMessage(QString::fromUtf8(kUpdateError));
        return;
    }
    if (form_.view == View::Id3 && port_.ShowTitles) {
        port_.ShowTitles(form_.tagText[0].text, form_.tagText[1].text);
    }
    if (port_.RenameAllowed && port_.RenameAllowed()) {
        form_.proposal.text = '(' + form_.tagText[1].text + QStringLiteral(") ") +
                              form_.tagText[0].text + ext();
    }
    notify();
}

void TagEditor::Reload() {
    port_.state->TrackFromList = 0;
    if (port_.LoadTrack) port_.LoadTrack();
}

void TagEditor::Convert() {
    const QString file = port_.state->CurrentFile;
    if (form_.convertCaption == QString::fromUtf8(kAddCaption)) {
        TagInfo tag{};
        const bool read = port_.decoder->getTagInfo(&tag) != 0;
        const std::array<QString, 5> t = tagTexts(tag, read);
        std::array<QString, 17> fields;
        fields[0] = t[0];
        fields[1] = t[1];
        fields[2] = t[2];
        fields[4] = t[3];
        fields[3] = t[4];
        fields[5] = genreName(tag.genre);
        fields[9] = QString::fromUtf8(kSoftwareField);
        if (port_.decoder->changeRmp(file) == 0) {
            qCWarning(lcTags, "cannot convert %s to RMP", qPrintable(file));
        }
        if (writeSi(fields) == 0) {
            qCWarning(lcTags, "cannot write the INFO fields of %s", qPrintable(file));
        }
    } else if (port_.decoder->changeMp3(file) == 0) {
        qCWarning(lcTags, "cannot convert %s to MP3", qPrintable(file));
    }
    if (port_.DetectFileType) port_.DetectFileType();
    Refresh();
}

void TagEditor::Rename() {
    QString name;
    if (CheckNewName(form_.proposal.text, &name) != NameCheck::Ok) {
        if (port_.CriticalMessage) port_.CriticalMessage(QString::fromUtf8(kInvalidName));
        return;
    }
    // The decoder lets go of the file first; after a failure it stays
    // closed until the next load (the reload button opens it again).
    port_.decoder->close();
    const QString oldPath = port_.state->CurrentFile;
    const QString newPath = FolderOf(oldPath) + name;
    if (newPath != oldPath) {
        if (!RenameNoReplace(oldPath, newPath)) {
            if (port_.CriticalMessage) port_.CriticalMessage(QString::fromUtf8(kRenameError));
            return;
        }
        if (port_.RenameRows) port_.RenameRows(oldPath, newPath);
        RenameLyricsBeside(oldPath, newPath);  // its lyrics go with it
    }
    if (port_.RefreshFolderList) port_.RefreshFolderList();
    port_.state->CurrentFile = newPath;
    if (port_.LoadTrack) port_.LoadTrack();
}

}  // namespace quorvex::tags
