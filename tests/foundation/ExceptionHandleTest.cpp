/*
 * Checks the exception record and the ways it is reported. SetSource and Format fill the record,
 * the throw macros raise it, and the same fields are then laid out as message box text or as lines
 * for the debug sink. The reporting tests install a scripted box or a capturing sink for their own
 * scope and compare what arrived there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/ScriptedMessageBox.h"
#include "support/TestText.h"

TEST(ExceptionHandle, DefaultRecordIsAllZero) {
    ExceptionHandle e;
    EXPECT_STREQ(e.Source, "");
    EXPECT_STREQ(e.Message, "");
    EXPECT_EQ(e.Line, 0);
    EXPECT_EQ(e.Type, 0);
    EXPECT_EQ(e.Ptr, nullptr);
}

// The calls chain on a temporary, and Format must leave the source and line set before it
// untouched. Its first two arguments become Type and Ptr; the rest are a printf format and its
// values.
TEST(ExceptionHandle, SetSourceThenFormatFillsEveryField) {
    int marker = 0;
    ExceptionHandle e = ExceptionHandle().SetSource("archive.cpp", 42).Format(1, &marker, "File not found '%s'.", "x");
    EXPECT_STREQ(e.Source, "archive.cpp");
    EXPECT_EQ(e.Line, 42);
    EXPECT_EQ(e.Type, 1);
    EXPECT_EQ(e.Ptr, &marker);
    EXPECT_STREQ(e.Message, "File not found 'x'.");
}

TEST(ExceptionHandle, ThrowMacroNamesThisFile) {
    try {
        ORVELLA_THROW("value %d", 7);
        FAIL();
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Source, "ExceptionHandleTest.cpp");
        // The exact line would change with each edit above the throw, so it is only required to be
        // set.
        EXPECT_GT(e.Line, 0);
        EXPECT_STREQ(e.Message, "value 7");
        EXPECT_EQ(e.Type, 0);
    }
}

// Message and Source each hold up to 255 bytes of text. 254 letters plus a two-byte character
// would need 256, so the whole character is dropped and 254 bytes are left.
TEST(ExceptionHandle, MessageLengths) {
    std::string exact(255, 'x');
    ExceptionHandle e = ExceptionHandle().Format(0, nullptr, "%s", exact.c_str());
    EXPECT_EQ(std::string(e.Message), exact);

    // A longer text is cut, and never between the two bytes of a character.
    std::string longText = std::string(254, 'x') + std::string("あ");
    e = ExceptionHandle().Format(0, nullptr, "%s", longText.c_str());
    EXPECT_EQ(std::string(e.Message), std::string(254, 'x'));
    std::string longSource(600, 's');
    e.SetSource(longSource.c_str(), 1);
    EXPECT_EQ(std::strlen(e.Source), 255u);
}

TEST(ExceptionHandle, BoxTextHasOneFieldPerLineAndEightDigitPointer) {
    ExceptionHandle e =
        ExceptionHandle().SetSource("main.cpp", 12).Format(0, reinterpret_cast<void*>(0xABCDEFull), "oops");
    char text[1024];
    FormatExceptionBox(e, text, sizeof text);
    EXPECT_STREQ(text, "Type: 0\r\nSource: main.cpp\r\nLine: 12\r\nPtr: 00ABCDEF\r\nMessage: oops");
    // Eight digits and the terminator. Six-digit 0xABCDEF is padded to 00ABCDEF, and null gives
    // eight zeros instead of a word such as "(nil)", which some printf libraries write for %p.
    char ptr[9];
    EXPECT_STREQ(FormatPointer(nullptr, ptr), "00000000");
}

// Every field is a separate sink entry with its own "\n", and the labels are padded on the left so
// that the colons line up. The box text instead uses "\r\n" between fields and has no padding.
TEST(DebugOutput, ReportGoesToTheSinkInSixLines) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink guard(&sink);
    ExceptionHandle e = ExceptionHandle().SetSource("a.cpp", 3).Format(0, nullptr, "bad");
    ReportException(e);
    ASSERT_EQ(sink.lines.size(), 6u);
    EXPECT_EQ(sink.lines[0], "Exception Error:\n");
    EXPECT_EQ(sink.lines[1], "    Type: 0\n");
    EXPECT_EQ(sink.lines[2], "  Source: a.cpp\n");
    EXPECT_EQ(sink.lines[3], "    Line: 3\n");
    EXPECT_EQ(sink.lines[4], "     Ptr: 00000000\n");
    EXPECT_EQ(sink.lines[5], " Message: bad\n");
}

TEST(DebugOutput, MessageBoxPrintfIsBoundedAndUsesOk) {
    host::ScriptedMessageBox box;
    host::ScopedMessageBoxHost guard(&box);
    std::string big(5000, 'y');
    // The long text goes in as a value for "%s", not as the format. Of its 5000 bytes, 1023 reach
    // the box.
    MessageBoxPrintf(nullptr, "Error", "%s", big.c_str());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.size(), 1023u);
    EXPECT_EQ(box.shown[0].caption, "Error");
    EXPECT_EQ(box.shown[0].flags, host::mb::Ok);
}

TEST(DebugOutput, OrderlyQuitIsShownToNobody) {
    host::ScriptedMessageBox box;
    host::ScopedMessageBoxHost boxGuard(&box);
    host::CaptureDebugSink sink;
    host::ScopedDebugSink sinkGuard(&sink);
    try {
        ORVELLA_THROW_QUIT();
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(e.Type, 1);
        // False means that no box was shown. The quit record has Type 1, and both reporting
        // functions stay silent for it; the Type 0 record further down does open a box.
        EXPECT_FALSE(ShowExceptionBox(e));
        ReportException(e);
    }
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(sink.lines.empty());

    ExceptionHandle e = ExceptionHandle().SetSource("main.cpp", 9).Format(0, nullptr, "%s", "表示");
    EXPECT_TRUE(ShowExceptionBox(e));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Orvella Exception Error");
    EXPECT_EQ(box.shown[0].text, "Type: 0\r\nSource: main.cpp\r\nLine: 9\r\nPtr: 00000000\r\nMessage: 表示");
    EXPECT_EQ(box.shown[0].flags, host::mb::Ok);
}
