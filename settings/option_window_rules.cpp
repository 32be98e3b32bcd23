#include "settings/option_window_rules.h"

#include <QStringList>

#include "platform/shell.h"
#include "player/number_format.h"
#include "settings/option_controls.h"

namespace quorvex::settings {

namespace {
QString UpToNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
}  // namespace

QString SpeedWord(int position) {
    static const char* const kWords[] = {"遅い", "普通", "速い", "激速"};
    return position >= 0 && position <= 3 ? QString::fromUtf8(kWords[position]) : QString();
}

QString IntroStepLabel(int position) {
    if (position == 0) return QStringLiteral(" なし");
    return NumberText(2 * int64_t{position}) + QStringLiteral("秒");
}

QString DecibelLabel(int db) {
    return (db > 0 ? QStringLiteral("+") : QString()) + QString::number(db) + QStringLiteral(" dB");
}

QString PercentLabel(int percent) { return NumberText(percent) + QLatin1Char('%'); }

QString FactorLabel(int factor) { return QLatin1Char('x') + NumberText(factor); }

QString SecondsLabel(int seconds) { return NumberText(seconds) + QStringLiteral("秒"); }

QString FormatListTitle() { return QStringLiteral("ファイル名変換の書式一覧"); }

QString FormatListText() {
    // The rename refuses only "/" (and NUL, which cannot be typed).
    return QStringList{QStringLiteral("*T ＝ タイトル"),
                       QStringLiteral("*N ＝ アーティスト名"),
                       QStringLiteral("*B ＝ アルバム名"),
                       QStringLiteral("*G ＝ ジャンル"),
                       QString(),
                       QStringLiteral("半角で大文字小文字の区別なし。拡張子は不要。"),
                       QStringLiteral("/ はファイルシステムの制限により使用不可。")}
        .join(QLatin1Char('\n'));
}

QString ChosenFolderText(const QString& chosen) {
    // Blanks are kept: they are part of a folder's name here.
    QString path = UpToNul(chosen);
    if (path.isEmpty()) return {};
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString LyricsFolderTitle() { return QStringLiteral("歌詞フォルダの選択"); }
QString PictureFolderTitle() { return QStringLiteral("画像フォルダの選択"); }

bool ChooseFolderInto(platform::Shell& shell, const QString& title, TextBox& box) {
    const QString folder = ChosenFolderText(shell.folderDialog(title, box.text()));
    if (folder.isEmpty()) return false;
    box.setText(folder);
    return true;
}

QString ChooseFontName(platform::Shell& shell, const QString& currentFace) {
    return UpToNul(shell.fontDialog(currentFace));
}

bool ChooseFontInto(platform::Shell& shell, TextBox& box) {
    const QString face = ChooseFontName(shell, box.text());
    if (face.isEmpty()) return false;
    box.setText(face);
    return true;
}

}  // namespace quorvex::settings
