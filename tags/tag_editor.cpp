#include "tags/tag_editor.h"

#include <QFileInfo>
#include <memory>

#include "player/record_fields.h"
#include "player/text_functions.h"
#include "playlist/name_template.h"
#include "tags/log.h"
#include "tags/lyrics_rename.h"
#include "tags/rename.h"
#include "tags/stream_info.h"

namespace quorvex::tags {

namespace {

QString FieldText(const char* field, std::size_t width) { return CutAtNul(ReadField(field, width)); }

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
    // A file decoded through FFmpeg keeps its own extension.
    if (port_.state->FileType % 100 == player::kTypeCoded)
        return '.' + QFileInfo(port_.state->CurrentFile).suffix();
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
    port_.decoder->getTagInfo(&tag);
    form_.tagText[0].text = FieldText(tag.title, sizeof tag.title);
    form_.tagText[1].text = FieldText(tag.artist, sizeof tag.artist);
    form_.tagText[2].text = FieldText(tag.album, sizeof tag.album);
    form_.tagText[3].text = FieldText(tag.year, sizeof tag.year);
    form_.tagText[4].text = FieldText(tag.comment, sizeof tag.comment);
    SelectGenre(tag.genre);
    propose(ext());
}

void TagEditor::showSiView() {
    for (TextControl& box : form_.tagText) box.enabled = true;
    form_.genre.enabled = true;
    auto si = std::make_unique<SiInfo>();
    *si = {};
    port_.decoder->getListInfoExVB(port_.state->CurrentFile, si.get());
    for (int i = 0; i < 10; ++i) {
        form_.tagText[i].text = FieldText(si->field[kSiFieldOfBox[i]], sizeof si->field[0]);
    }
    EditGenreText(FieldText(si->field[kSiGenreField], sizeof si->field[0]));
    propose(QStringLiteral(".rmp"));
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
    if (port_.decoder->getMpegInfo(&info) == 0) return;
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
    const TagInfo tag = tagRecord();
    if (port_.decoder->setTagInfo(port_.state->CurrentFile, &tag, 1, 1) == 0) {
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
    const QString& file = port_.state->CurrentFile;
    int32_t result = 0;
    if (form_.view == View::Id3) {
        const TagInfo tag = tagRecord();
        result = port_.decoder->setTagInfo(file, &tag, 1, 1);
    } else if (form_.view == View::Si) {
        auto si = std::make_unique<SiInfo>();
        *si = {};
        const std::size_t width = sizeof si->field[0];
        for (int f = 0; f < 17; ++f) WriteField(si->field[f], width, QString());
        for (int i = 0; i < 10; ++i) {
            WriteField(si->field[kSiFieldOfBox[i]], width, form_.tagText[i].text);
        }
        WriteField(si->field[kSiGenreField], width, form_.genre.text);
        result = port_.decoder->setListInfoExVB(file, si.get());
    } else {
        return;
    }
    if (result == 0) {
        qCWarning(lcTags, "cannot write the tag of %s", qPrintable(file));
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
        port_.decoder->getTagInfo(&tag);
        auto si = std::make_unique<SiInfo>();
        *si = {};
        const std::size_t width = sizeof si->field[0];
        for (int f = 0; f < 17; ++f) WriteField(si->field[f], width, QString());
        WriteField(si->field[0], width, FieldText(tag.title, sizeof tag.title));
        WriteField(si->field[1], width, FieldText(tag.artist, sizeof tag.artist));
        WriteField(si->field[2], width, FieldText(tag.album, sizeof tag.album));
        WriteField(si->field[4], width, FieldText(tag.year, sizeof tag.year));
        WriteField(si->field[3], width, FieldText(tag.comment, sizeof tag.comment));
        WriteField(si->field[5], width, genreName(tag.genre));
        WriteField(si->field[9], width, QString::fromUtf8(kSoftwareField));
        if (port_.decoder->changeRmp(file) == 0) {
            qCWarning(lcTags, "cannot convert %s to RMP", qPrintable(file));
        }
        if (port_.decoder->setListInfoExVB(file, si.get()) == 0) {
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
