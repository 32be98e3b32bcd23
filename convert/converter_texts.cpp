#include "convert/converter_texts.h"

#include <QFile>
#include <sys/stat.h>

#include "player/player_state.h"
#include "player/text_functions.h"

namespace quorvex::convert {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

const QVector<ListEntry>& BitRateEntries() {
    static const QVector<ListEntry> entries = [] {
        QVector<ListEntry> e;
        for (int32_t k : {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 48, 40, 32}) {
            e.push_back({QString::number(k).rightJustified(4, ' '), k});
        }
        return e;
    }();
    return entries;
}

const QVector<ListEntry>& SampleRateEntries() {
    static const QVector<ListEntry> entries = [] {
        QVector<ListEntry> e;
        for (int32_t hz : {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000}) {
            const QString text = QStringLiteral("%1,%2")
                                     .arg(hz / 1000)
                                     .arg(hz % 1000, 3, 10, QLatin1Char('0'));
            e.push_back({text.rightJustified(7, ' '), hz});
        }
        return e;
    }();
    return entries;
}

const QVector<ListEntry>& QualityEntries() {
    static const QVector<ListEntry> entries = [] {
        QVector<ListEntry> e{{U("(使用しない)"), -1}, {U(" 0－高音質"), 0}};
        for (int32_t q = 1; q <= 8; ++q) e.push_back({' ' + QString::number(q), q});
        e.push_back({U(" 9－高圧縮"), 9});
        return e;
    }();
    return entries;
}

QString BitRateLabel(int qualityIndex) {
    return qualityIndex == 0 ? U("ビットレート") : U("最低ビットレート");
}

QString StartCaption() { return U("変換開始"); }
QString CancelCaption() { return U("中止"); }

DialogText SourceDialog(bool encoding) {
    if (encoding) return {U("WAVEﾌｧｲﾙ (*.wav)"), U("変換WAVEﾌｧｲﾙ名の指定")};
    // A second entry: the formats the decoder plays through FFmpeg.
    QString coded = QStringLiteral(QUORVEX_CODED_PATTERN);
    coded.replace(';', ' ');
    return {U("MP3ﾌｧｲﾙ (*.mp? *.rmp);;FLAC･Ogg･AAC等ﾌｧｲﾙ (") + coded + ')', U("変換MP3ﾌｧｲﾙ名の指定")};
}

DialogText DestinationDialog(bool encoding) {
    if (encoding) return {U("MP3ﾌｧｲﾙ (*.mp3 *.rmp)"), U("保存MP3ﾌｧｲﾙ名の指定")};
    return {U("WAVEﾌｧｲﾙ (*.wav)"), U("保存WAVEﾌｧｲﾙ名の指定")};
}

QString FailureText(Failure failure) {
    switch (failure) {
        case Failure::DecodeSource:
            return U("デコードファイルが不正です");
        case Failure::EncodeSource:
            return U("エンコードファイルが不正です");
        case Failure::NoCodec:
            return U("コーデックがありません");
        case Failure::GogoInit:
            return U("gogo.dll初期化エラー");
        case Failure::GogoEncode:
            return U("gogo.dllエンコードエラー");
        case Failure::GogoFile:
            return U("gogo.dllファイルエラー");
        case Failure::DestinationWrite:
            return U("変換先ファイルの書き込みエラー");
        case Failure::SameFile:
            return U("変換元と変換先が同じファイルです");
    }
    return QString();
}

QString ProposedDestination(const QString& source, bool encoding) {
    const QString ext = encoding ? QStringLiteral("mp3") : QStringLiteral("wav");
    const int slash = source.lastIndexOf('/');
    const int dot = source.lastIndexOf('.');
    if (dot > slash) return source.left(dot + 1) + ext;
    return source + '.' + ext;
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    struct stat sa {}, sb {};
    if (stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString ReplaceQuestion(const QString& destination) {
    return QString::fromUtf8("「%1」は既にあります。\n置き換えますか？").arg(FileNameOf(destination));
}

QString DoneText(const QString& name) {
    return QString::fromUtf8("完了: ") + name;
}

QString ProgressText(int percent, int secondsLeft) {
    QString text = QString::fromUtf8("%1%").arg(percent);
    if (secondsLeft >= 0) {
        text += QString::fromUtf8("  残り %1:%2")
                    .arg(secondsLeft / 60)
                    .arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

}  // namespace quorvex::convert
