#include <gtest/gtest.h>

#include "settings/split_number_list.h"

using quorvex::NumberList;

namespace {

// One table for the run of lists in a test, as the readers keep it.
NumberList values;

void Fill(int32_t v) { values.fill(v); }

int SplitNumberList(const QString& text) { return quorvex::SplitNumberList(text, values); }

TEST(SplitNumberList, PresetEntryForms) {
    struct Case {
        const char* text;
        int fields;
        std::vector<int32_t> expect;  // ValueList(1..)
    } cases[] = {
        {"20,50,0,-20,30,10,-20,50,30,10", 10, {20, 50, 0, -20, 30, 10, -20, 50, 30, 10}},
        {" 20, 50, 0,-20, 30", 5, {20, 50, 0, -20, 30}},
        {"1 2, - 3 ,4 . 6", 3, {12, -3, 5}},          // blanks inside a field are ignored
        {"2.5,3.5,-2.5,0.5,1.5,2.51", 6, {2, 4, -2, 0, 2, 3}},  // halves go to even
        {"12abc,x,,7", 4, {12, 0, 0, 7}},             // stops at other characters; empty reads 0
        {",5", 2, {0, 5}},
        {"+8,-.5,.6", 3, {8, 0, 1}},
        {"99999999999,-99999999999", 2, {INT32_MAX, INT32_MIN}},
    };
    for (const auto& c : cases) {
        Fill(777);
        EXPECT_EQ(SplitNumberList(c.text), c.fields) << c.text;
        for (size_t i = 0; i < c.expect.size(); ++i) {
            EXPECT_EQ(values[i + 1], c.expect[i]) << c.text << " field " << i + 1;
        }
        EXPECT_EQ(values[c.expect.size() + 1], 777) << c.text << ": later entries are kept";
    }
}

TEST(SplitNumberList, TrailingCommaEndsTheList) {
    Fill(9);
    EXPECT_EQ(SplitNumberList("1,2,"), 2);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], 9);
    EXPECT_EQ(SplitNumberList(""), 0);
    EXPECT_EQ(values[1], 1);
}

TEST(SplitNumberList, ThirteenNumbersKeepTwelveAndTableIsNotCleared) {
    Fill(0);
    EXPECT_EQ(SplitNumberList("1,2,3,4,5,6,7,8,9,10,11,12,13"), 13);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(values[i], i);
    EXPECT_EQ(values[0], 0);  // index 0 is never written
    SplitNumberList("5,6");
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[3], 3);
    EXPECT_EQ(values[12], 12);
}

TEST(SplitNumberList, LongInputDoesNotHang) {
    QString many;
    for (int i = 0; i < 100000; ++i) many += ",";
    EXPECT_EQ(SplitNumberList(many), 100000);
}

}  // namespace
