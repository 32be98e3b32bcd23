// The fixed texts and lists of the converter window: the three encoder
// lists with their item data, the dialog filters and titles, the failure
// texts, and the destination proposed for a source.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

namespace quorvex::convert {

// The members of the DecOption array: two groups, no members 2 and 3.
enum DecOptionIndex { kDecOptionDecode = 0, kDecOptionEncode = 1, kDecOptionFraunhofer = 4,
                      kDecOptionGogo = 5 };

// One list entry: the text shown and the number passed on.
struct ListEntry {
    QString text;
    int32_t data;
};

const QVector<ListEntry>& BitRateEntries();     // Combo3, kbit/s
const QVector<ListEntry>& SampleRateEntries();  // Combo4, Hz
const QVector<ListEntry>& QualityEntries();     // Combo5, -1 not used
inline constexpr int kBitRateAtLoad = 5;     // 128
inline constexpr int kSampleRateAtLoad = 1;  // 44100
inline constexpr int kQualityAtLoad = 0;     // not used

// The caption of gogoLabel(3) for a Combo5 index.
QString BitRateLabel(int qualityIndex);

// Command4's captions: idle and running.
QString StartCaption();
QString CancelCaption();

// A file dialog's filter (Qt's form) and title.
struct DialogText {
    QString filter;
    QString title;
};
DialogText SourceDialog(bool encoding);
DialogText DestinationDialog(bool encoding);

// The failures, numbered as their texts: the six of the design, then the
// destination that cannot be written and the destination that is the source.
enum class Failure {
    DecodeSource = 1,      // "デコードファイルが不正です"
    EncodeSource = 2,      // "エンコードファイルが不正です"
    NoCodec = 3,           // "コーデックがありません"
    GogoInit = 4,          // "gogo.dll初期化エラー"
    GogoEncode = 5,        // "gogo.dllエンコードエラー"
    GogoFile = 6,          // "gogo.dllファイルエラー"
    DestinationWrite = 7,  // "変換先ファイルの書き込みエラー"
    SameFile = 8,          // "変換元と変換先が同じファイルです"
};
QString FailureText(Failure failure);
// The question before an existing destination is replaced.
QString ReplaceQuestion(const QString& destination);
// The converter's own progress line: percent done and the time left
// (secondsLeft < 0: not known yet).
QString ProgressText(int percent, int secondsLeft);
// The line after a conversion that wrote name.
QString DoneText(const QString& name);

// The destination proposed for a source: its name with the extension
// "wav" (decoding) or "mp3" (encoding) in place of the text after the last
// "." of the file name; a file name without "." gets the extension added.
QString ProposedDestination(const QString& source, bool encoding);

// True when both paths name one existing file (the same path, a link to
// it, or a hard link).
bool SameFile(const QString& a, const QString& b);

}  // namespace quorvex::convert
