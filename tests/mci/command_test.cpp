// The command grammar: what is accepted and what each rejection answers.
#include "command.h"

#include <gtest/gtest.h>

#include "mci.h"

using quorvex::mci::Command;
using quorvex::mci::parseCommand;

TEST(CommandGrammar, AcceptedTexts) {
    using V = Command::Verb;
    using I = Command::Item;
    struct Case {
        const char* text;
        V verb;
        const char* alias;
        const char* path;
        bool sequencer;
        I item;
        int32_t track;
        int64_t from;
    };
    const Case cases[] = {
        {"open \"/m/a.mid\" type sequencer alias MediaFile", V::Open, "MediaFile", "/m/a.mid", true,
         I::Mode, -1, -1},
        {"open \"/m/a b/c d.wma\" alias MediaFile", V::Open, "MediaFile", "/m/a b/c d.wma", false,
         I::Mode, -1, -1},
        // The path runs to the last quote: nothing in it is a keyword.
        {"open \"/m/x\" type sequencer alias Other\".wav\" alias MediaFile", V::Open, "MediaFile",
         "/m/x\" type sequencer alias Other\".wav", false, I::Mode, -1, -1},
        {"open \"/m/say \"hi\".wav\" alias MediaFile", V::Open, "MediaFile", "/m/say \"hi\".wav",
         false, I::Mode, -1, -1},
        {"OPEN \"/dev/sr0/Track02.cda\"  ALIAS mediafile", V::Open, "mediafile",
         "/dev/sr0/Track02.cda", false, I::Mode, -1, -1},
        {"open \"x\" alias MediaFile type sequencer", V::Open, "MediaFile", "x", true, I::Mode, -1,
         -1},
        {"set MediaFile time format ms", V::Set, "MediaFile", "", false, I::Mode, -1, -1},
        {"Set MEDIAFILE Time Format Milliseconds", V::Set, "MEDIAFILE", "", false, I::Mode, -1, -1},
        {"status MediaFile length", V::Status, "MediaFile", "", false, I::Length, -1, -1},
        {"status MediaFile length track  3", V::Status, "MediaFile", "", false, I::Length, 3, -1},
        {"status MediaFile position", V::Status, "MediaFile", "", false, I::Position, -1, -1},
        {"status MediaFile position track 02", V::Status, "MediaFile", "", false, I::Position, 2,
         -1},
        {"status MediaFile mode", V::Status, "MediaFile", "", false, I::Mode, -1, -1},
        {"play MediaFile", V::Play, "MediaFile", "", false, I::Mode, -1, -1},
        {"play MediaFile from 0", V::Play, "MediaFile", "", false, I::Mode, -1, 0},
        {"play MediaFile from  1000", V::Play, "MediaFile", "", false, I::Mode, -1, 1000},
        {"  play\tMediaFile from 2147483647 ", V::Play, "MediaFile", "", false, I::Mode, -1,
         2147483647},
        {"pause MediaFile", V::Pause, "MediaFile", "", false, I::Mode, -1, -1},
        {"stop MediaFile", V::Stop, "MediaFile", "", false, I::Mode, -1, -1},
        {"close MediaFile", V::Close, "MediaFile", "", false, I::Mode, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Command cmd;
        ASSERT_EQ(parseCommand(c.text, cmd), 0);
        EXPECT_EQ(cmd.verb, c.verb);
        EXPECT_EQ(cmd.alias, c.alias);
        EXPECT_EQ(cmd.path, c.path);
        EXPECT_EQ(cmd.sequencer, c.sequencer);
        if (c.verb == V::Status) {
            EXPECT_EQ(cmd.item, c.item);
            EXPECT_EQ(cmd.track, c.track);
        }
        EXPECT_EQ(cmd.from, c.from);
    }
}

TEST(CommandGrammar, RejectedTexts) {
    const std::pair<const char*, int> cases[] = {
        {nullptr, MCI_ERR_MISSING_COMMAND_STRING},
        {"", MCI_ERR_MISSING_COMMAND_STRING},
        {"   ", MCI_ERR_MISSING_COMMAND_STRING},
        {"seek MediaFile to start", MCI_ERR_UNRECOGNIZED_COMMAND},
        {"opened \"x\" alias MediaFile", MCI_ERR_UNRECOGNIZED_COMMAND},
        {"\"play\" MediaFile", MCI_ERR_UNRECOGNIZED_COMMAND},
        {"open /m/a.mid alias MediaFile", MCI_ERR_FILENAME_REQUIRED},
        {"open \"\" alias MediaFile", MCI_ERR_FILENAME_REQUIRED},
        {"open", MCI_ERR_FILENAME_REQUIRED},
        {"open \"/m/a.mid alias MediaFile", MCI_ERR_NO_CLOSING_QUOTE},
        {"open \"/m/a.mid\"", MCI_ERR_MISSING_DEVICE_NAME},
        {"open \"/m/a.mid\" alias", MCI_ERR_MISSING_PARAMETER},
        {"open \"/m/a.mid\" type", MCI_ERR_MISSING_PARAMETER},
        {"open \"/m/a.mid\" type waveaudio alias MediaFile", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"open \"/m/a.mid\" alias MediaFile shareable", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"open \"/m/a.mid\" alias A alias B", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"open \"/m/a.mid\"alias MediaFile", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"play", MCI_ERR_MISSING_DEVICE_NAME},
        {"close", MCI_ERR_MISSING_DEVICE_NAME},
        {"set MediaFile time format tmsf", MCI_ERR_BAD_TIME_FORMAT},
        {"set MediaFile time format", MCI_ERR_MISSING_PARAMETER},
        {"set MediaFile door open", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"status MediaFile", MCI_ERR_MISSING_PARAMETER},
        {"status MediaFile volume", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"status MediaFile mode track 1", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"status MediaFile length track", MCI_ERR_MISSING_PARAMETER},
        {"status MediaFile length track x1", MCI_ERR_BAD_INTEGER},
        {"status MediaFile length track 1 2", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"play MediaFile from", MCI_ERR_MISSING_PARAMETER},
        {"play MediaFile from -1", MCI_ERR_BAD_INTEGER},
        {"play MediaFile from 12ms", MCI_ERR_BAD_INTEGER},
        {"play MediaFile from 2147483648", MCI_ERR_BAD_INTEGER},
        {"play MediaFile from 99999999999999999999", MCI_ERR_BAD_INTEGER},
        {"play MediaFile to 100", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"play MediaFile from 1 to 2", MCI_ERR_UNRECOGNIZED_KEYWORD},
        {"stop MediaFile now", MCI_ERR_UNRECOGNIZED_KEYWORD},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text ? text : "(null)");
        Command cmd;
        EXPECT_EQ(parseCommand(text, cmd), error);
    }
}
