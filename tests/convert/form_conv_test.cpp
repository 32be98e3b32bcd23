// The window over the converter: its controls at load, clicks reaching the
// converter, the refusal to close while a conversion runs, and the
// attachment to the hooks (encoder check, modal show, shut-down).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "convert/converter_binding.h"
#include "convert/form_conv.h"
#include "tests/convert/convert_fixture.h"
#include "tests/convert/fake_encoder.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::convert;

QString U(const char* s) { return QString::fromUtf8(s); }

using FormConvTest = ConverterFixture;

TEST_F(FormConvTest, ControlsAtLoad) {
    FormConv form(*converter);
    EXPECT_EQ(form.windowTitle(), "Convert");
    EXPECT_TRUE(form.DecOption(0)->isChecked());
    EXPECT_TRUE(form.DecOption(4)->isChecked());
    EXPECT_EQ(form.DecOption(2), nullptr);
    EXPECT_EQ(form.DecOption(0)->text(), U("WAVEデコード"));
    EXPECT_EQ(form.DecOption(1)->text(), U("MP3エンコード"));
    EXPECT_EQ(form.DecOption(5)->text(), "GOGO.DLL");
    EXPECT_EQ(form.Check15()->text(), U("再生しながらデコード"));
    EXPECT_FALSE(form.Check15()->isChecked());
    EXPECT_EQ(form.Frame(3)->title(), U("エンコード設定"));
    EXPECT_EQ(form.Command(2)->text(), U("変換元"));
    EXPECT_EQ(form.Command(3)->text(), U("保存先"));
    EXPECT_EQ(form.Command(1)->text(), U("閉じる"));
    EXPECT_EQ(form.Command(4)->text(), U("変換開始"));
    EXPECT_FALSE(form.Command(4)->isEnabled());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(form.Command(i)->toolTip().isEmpty()) << i;
    EXPECT_EQ(form.Command(4)->toolTip(), U("変換を始める"));
    EXPECT_EQ(form.Label(5)->text(), U("↓"));
    EXPECT_TRUE(form.Label(3)->text().isEmpty());
    const int data[] = {128, 44100, -1};
    for (int i = 3; i <= 5; ++i) {
        EXPECT_FALSE(form.Combo(i)->isEnabled());
        EXPECT_EQ(form.Combo(i)->currentData().toInt(), data[i - 3]);
    }
    const char* labels[] = {"サンプル周波数", "Hz", "VBRクオリティ", "ビットレート", "kbit/s"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form.GogoLabel(i)->text(), U(labels[i]));
}

TEST_F(FormConvTest, ClicksReachTheConverter) {
    FormConv form(*converter);
    form.DecOption(5)->click();
    EXPECT_TRUE(form.DecOption(1)->isChecked());
    EXPECT_TRUE(form.Combo(3)->isEnabled());
    shell.openAnswer = Path("a.wav");
    form.Command(2)->click();
    EXPECT_EQ(form.Label(3)->text(), Path("a.wav"));
    EXPECT_EQ(form.Label(4)->text(), Path("a.mp3"));
    EXPECT_TRUE(form.Command(4)->isEnabled());
    converter->ClickCombo5(2);
    EXPECT_EQ(form.GogoLabel(3)->text(), U("最低ビットレート"));
    form.DecOption(0)->click();
    EXPECT_FALSE(form.Combo(3)->isEnabled());
    EXPECT_TRUE(form.Label(3)->text().isEmpty());
}

TEST_F(FormConvTest, RefusesToCloseWhileConverting) {
    FakeEncoder encoder;
    encoder.frames = 50;
    encoder.lastFrame = MPGE_OK;
    converter->setEncoder(&encoder);
    FormConv form(*converter);
    form.show();
    form.DecOption(5)->click();
    const QString wav = Path("a.wav");
    ASSERT_TRUE(WriteToneWave(wav, 1));
    shell.openAnswer = wav;
    form.Command(2)->click();
    int runs = 0;
    bool stayed = true, othersOff = true;
    onEvents = [&] {
        if (++runs != 3) return;
        EXPECT_EQ(form.Command(4)->text(), U("中止"));
        EXPECT_EQ(form.Command(4)->toolTip(), U("変換を中止する"));
        othersOff = !form.Frame(4)->isEnabled() && !form.Frame(1)->isEnabled() &&
                    !form.Command(2)->isEnabled() && !form.Command(3)->isEnabled() &&
                    !form.Combo(3)->isEnabled() && form.Command(4)->isEnabled();
        form.close();
        form.Command(1)->click();
        form.reject();
        stayed = form.isVisible();
        form.Command(4)->click();  // cancel
    };
    form.Command(4)->click();
    onEvents = nullptr;
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(othersOff);
    EXPECT_EQ(encoder.count("end"), 1);
    EXPECT_TRUE(form.isVisible());
    form.Command(1)->click();  // idle: closes
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormConvTest, AttachmentServesTheHooks) {
    player::Hooks& hooks = player->hooks();
    QWidget parent;
    int loads = 0;
    FakeEncoder* loaded = nullptr;
    AttachConverter(hooks, *player, shell, parent, [&] {
        ++loads;
        auto e = std::make_unique<FakeEncoder>();
        loaded = e.get();
        return e;
    });
    ASSERT_TRUE(hooks.startup.DisableMp3Encoding && hooks.startup.QueryEncoderUnits);
    hooks.startup.QueryEncoderUnits();
    EXPECT_EQ(loads, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->calls, QStringList{"units"});
    hooks.startup.DisableMp3Encoding();

    // Shown modally; the shut-down step unloads it.
    bool gogoEnabled = true, seen = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<FormConv*>(QApplication::activeModalWidget());
        seen = form != nullptr;
        if (form) gogoEnabled = form->DecOption(5)->isEnabled();
        hooks.shutdown.HideSecondaryWindows();
    });
    hooks.windows.ShowModal(player::SecondaryWindow::Converter);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(gogoEnabled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace quorvex::testing
