/*
 * Tests the text format for scripted input, in which each line holds a time in milliseconds, a
 * verb and its arguments. Parsing gives a list of events or, on the first bad line, an error with
 * line number and reason and no events at all. Formatting an event must give a line that parses
 * back to an equal event. The last tests cover the file size limit, loading from disk and
 * splitting UTF-8 text into chunks of limited size.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Kind = f::ScriptEvent::Kind;

TEST(InputScriptParse, ReadsEveryVerb) {
    // Besides the verbs, the script covers what the parser tolerates: a CRLF ending, spaces before
    // the time and two events at the same time, 33. The doubled backslashes are C++ escapes, so
    // the script itself holds \n, \t and \\.
    const std::string script =
        "# a comment, then a blank line\n"
        "\n"
        "0 down 0 100 200\n"
        "16 move 0 110.5 205 0.5\n"
        "33 up 0 110 205\r\n"
        "33 mouse down 5 6\n"
        "40 mouse move 7 8\n"
        "41 mouse up 7 8\n"
        "50 key down Left Shift\n"
        "51 key up Return\n"
        "60 text h\xc3\xa9llo\\n\\tand \\\\ more\n"
        "61 compose 2 1 ab\n"
        "62 window resize 800 600\n"
        "63 window focus-lost\n"
        "64 alert 2\n"
        "65 ad skipped\n"
        "66 debug push 13 1\n"
        "67 wait mark state kv::StateMain\n"
        "   70 quit\n";
    std::vector<f::ScriptEvent> events;
    f::ScriptError error;
    ASSERT_TRUE(f::InputScript::parse(script, events, error)) << error.describe();
    ASSERT_EQ(events.size(), 17u);
    EXPECT_EQ(events[0].kind, Kind::TouchDown);
    EXPECT_EQ(events[0].line, 3);
    // The line names no pressure, so the default of 1 applies.
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(events[1].x, 110.5f);
    EXPECT_EQ(events[1].pressure, 0.5f);
    EXPECT_EQ(events[2].kind, Kind::TouchUp);
    EXPECT_EQ(events[3].kind, Kind::MouseDown);
    EXPECT_EQ(events[6].text, "Left Shift");
    EXPECT_EQ(events[8].text, "h\xc3\xa9llo\n\tand \\ more");
    EXPECT_EQ(events[9].kind, Kind::Compose);
    EXPECT_EQ(events[9].composeStart, 2);
    EXPECT_EQ(events[9].composeLength, 1);
    EXPECT_EQ(events[9].text, "ab");
    EXPECT_EQ(events[10].window, f::ScriptEvent::WindowAction::Resize);
    EXPECT_EQ(events[10].width, 800);
    EXPECT_EQ(events[12].button, 2);
    EXPECT_EQ(events[13].ad, f::ScriptEvent::AdResult::Skipped);
    EXPECT_EQ(events[14].kind, Kind::Debug);
    EXPECT_EQ(events[14].text, "push 13 1");
    EXPECT_EQ(events[15].kind, Kind::Wait);
    EXPECT_EQ(events[15].text, "state kv::StateMain");
    EXPECT_EQ(events[16].kind, Kind::Quit);
    EXPECT_EQ(events[16].timeMs, 70u);

    // Every event written back reads as itself.
    for (const f::ScriptEvent& event : events) {
        std::vector<f::ScriptEvent> again;
        const std::string line = f::InputScript::format(event);
        ASSERT_TRUE(f::InputScript::parse(line, again, error)) << line << ": " << error.describe();
        ASSERT_EQ(again.size(), 1u) << line;
        again[0].line = event.line;
        EXPECT_EQ(again[0], event) << line;
    }
}

TEST(InputScriptParse, RefusesBadLinesWithLineAndReason) {
    // Limits are tried just past their edge, such as finger 10 and 32 compose bytes against 31.
    // The key name with a zero byte needs an explicit length, since a plain C string would end
    // there; 17 also takes in the literal's terminator, so the carriage return is not the last
    // byte.
    struct {
        std::string text;
        int line;
        const char* reason;
    } const cases[] = {
        {"0 wiggle 1 2", 1, "unknown verb"},
        {"0 down 0 1x 2", 1, "bad position"},
        {"# c\n10 quit\n5 quit", 3, "time goes back"},
        {"0 down 10 1 2", 1, "outside 0-9"},
        {"0 down -1 1 2", 1, "outside 0-9"},
        {"0 down 0 1 2 1.5", 1, "bad pressure"},
        {"0 text caf\xc3", 1, "invalid UTF-8"},
        {"0 text \xed\xa0\x80", 1, "invalid UTF-8"},   // a surrogate
        {"0 text \xc0\xaf", 1, "invalid UTF-8"},       // overlong
        {"0 debug", 1, "empty debug command"},
        {"0 quit\n0 text " + std::string(4100, 'a'), 2, "over 4 KiB"},
        {"-5 quit", 1, "bad time"},
        {"99999999999 quit", 1, "bad time"},
        {"x quit", 1, "bad time"},
        {"0 quit now", 1, "unexpected text"},
        {"0 text bad \\q escape", 1, "unknown escape"},
        {"0 text trailing \\", 1, "backslash at the end"},
        {"0 text ", 1, "empty text"},
        {"0 key sideways A", 1, "down or up"},
        {"0 key down", 1, "key name missing"},
        {"0 window wobble", 1, "unknown window action"},
        {"0 window resize 0 10", 1, "bad window size"},
        {"0 alert 16", 1, "bad alert button"},
        {"0 ad maybe", 1, "completed, skipped or error"},
        {"0 compose 0 0 " + std::string(32, 'x'), 1, "over 31 bytes"},
        {"0", 1, "verb missing"},
        {"0 mouse down 1", 1, "bad position"},
        {"0 down 0 nan 1", 1, "bad position"},
        {"0 text a\x01z", 1, "control character"},
        // Key names are written back unescaped, so a control byte in one
        // would not read back as itself.
        {std::string("0 key up Shift\0\r", 17), 1, "control character in the key name"},
        {"0 key down a\x1dz", 1, "control character in the key name"},
        {"0 wait", 1, "wait takes mark NAME"},
        {"0 wait state kv::StateMain", 1, "wait takes mark NAME"},
        {"0 wait mark  ", 1, "mark name missing"},
        {"0 wait mark a\x01", 1, "control character in the mark name"},
    };
    for (const auto& c : cases) {
        std::vector<f::ScriptEvent> events;
        f::ScriptError error;
        EXPECT_FALSE(f::InputScript::parse(c.text, events, error)) << c.text;
        // Good lines before the bad one are dropped too: "10 quit" parses, yet "5 quit" after it
        // leaves the list empty.
        EXPECT_TRUE(events.empty()) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << " gave " << error.reason;
    }
}

TEST(InputScriptParse, RefusesFilesOverFourMebibytes) {
    std::string big;
    // Each line is valid and 17 bytes long, so the text ends at most 17 bytes over the limit and
    // its size is the only ground for refusal.
    while (big.size() <= f::InputScript::kMaxFileBytes)
        big += "0 mouse move 1 1\n";
    std::vector<f::ScriptEvent> events;
    f::ScriptError error;
    EXPECT_FALSE(f::InputScript::parse(big, events, error));
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.reason.find("over 4 MiB"), std::string::npos);

    char path[] = "/tmp/kv_script_XXXXXX";
    // mkstemp writes the real name into path, which therefore has to be a writable array.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(big.data(), 1, big.size(), file);
    // Closing flushes the buffered bytes, so load sees the full size; it also closes fd, which the
    // stream took over.
    std::fclose(file);
    EXPECT_FALSE(f::InputScript::load(path, events, error));
    EXPECT_NE(error.reason.find("over 4 MiB"), std::string::npos);
    std::remove(path);
    EXPECT_FALSE(f::InputScript::load("/nonexistent/kv/script.txt", events, error));
    EXPECT_NE(error.reason.find("cannot open"), std::string::npos);
}

TEST(InputScriptText, SplitsAtCharacterBoundaries) {
    // 30 ASCII bytes then a three-byte character: the cut falls before it.
    const std::string text = std::string(30, 'a') + "\xe2\x82\xac" + "b";
    // The text is 34 bytes and a plain cut at 31 would fall after the first byte of the three-byte
    // character. The first chunk therefore stops at 30 and the second holds 3 + 1 bytes.
    const auto chunks = f::splitUtf8(text, 31);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], std::string(30, 'a'));
    EXPECT_EQ(chunks[1], "\xe2\x82\xac" "b");
    std::string joined;
    const std::string emoji = "\xf0\x9f\x98\x80";  // four bytes each
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += emoji;
    // The 20 characters take 80 bytes. At most seven fit in a chunk, 28 bytes, because an eighth
    // would need 32.
    for (const std::string& chunk : f::splitUtf8(many, 31)) {
        EXPECT_LE(chunk.size(), 31u);
        EXPECT_TRUE(f::isValidUtf8(chunk));
        joined += chunk;
    }
    EXPECT_EQ(joined, many);
    // Empty text gives no chunks, not one empty chunk.
    EXPECT_TRUE(f::splitUtf8("", 31).empty());
}

}  // namespace
