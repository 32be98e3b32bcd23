#include "tags/tag_port.h"

#include "player/text_functions.h"

namespace quorvex::tags {

TagEditorPort MakeTagEditorPort(player::Player& p, playlist::Playlists& lists,
                                platform::Shell& shell) {
    TagEditorPort port;
    port.state = &p.state();
    port.decoder = &p.decoder();
    port.RenameAllowed = [&p] { return p.options().FormOpt.Check3.ticked(); };
    port.StandardFormat = [&p] { return p.options().FormOpt.Text1.text(); };
    port.MainLabel = [&p](int i) { return p.view().mainLabel(i); };
    port.ShowTitles = [&p](const QString& title, const QString& artist) {
        const bool swapped = p.shared().TitleMode == 1;
        if (!title.isEmpty()) p.view().setMainLabel(swapped ? 1 : 0, title);
        if (!artist.isEmpty()) p.view().setMainLabel(swapped ? 0 : 1, artist);
    };
    port.DetectFileType = [&p] { p.DetectFileType(); };
    port.LoadTrack = [&p] { p.LoadTrack(); };
    port.CriticalMessage = [&shell](const QString& text) {
        shell.messageBox(text, QStringLiteral("Quorvex"), platform::MessageIcon::Critical);
    };
    port.RenameRows = [&lists](const QString& from, const QString& to) {
        lists.RenamePath(from, to);
    };
    port.RefreshFolderList = [&p] { emit p.folderContentsChanged(); };
    port.ChoosePictureFile = [&shell, &p] {
        return shell.openFileDialog(QString::fromUtf8("画像を設定"), FolderOf(p.state().CurrentFile),
                                    QString::fromUtf8("画像 (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    };
    return port;
}

}  // namespace quorvex::tags
