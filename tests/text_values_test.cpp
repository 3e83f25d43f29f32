// Text values: temporaries and their release, the "used up" rules of
// assign_string and concat_strings, and the small text operations. Run under
// ASan, these tests also show that no order of use leaks or frees twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_control.h"
#include "text_values.h"
#include "test_support.h"

namespace {

class TextValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        renew_run_control();
        renew_text_values();
        mark = temp_string_mark();
    }
    void TearDown() override
    {
        renew_text_values();
        renew_run_control();
    }
    static Text* temp(const std::string& s)
    {
        return temp_string_from_bytes(s.data(), static_cast<int32_t>(s.size()));
    }
    static Text* lasting(const std::string& s) { return assign_string(new_string(0, 0), temp(s)); }

    size_t mark = 0;
};

TEST_F(TextValues, ReleaseFreesEveryTemporarySinceTheMarkAndPassesTheValueThrough)
{
    Text* older = temp("older");
    const size_t statement_mark = temp_string_mark();
    temp("a");
    temp_string_from_cstr(" ");
    one_char_string(45);
    new_string(3, 1);
    Text* kept = new_string(0, 0);   // not temporary
    EXPECT_EQ(temp_string_count(), 5u);

    EXPECT_EQ(release_temp_strings(statement_mark, -1), -1);
    EXPECT_EQ(temp_string_count(), 1u);
    EXPECT_EQ(older->bytes, "older");
    EXPECT_EQ(kept->bytes, "");
    release_temp_strings(mark, 0);
    EXPECT_EQ(temp_string_count(), 0u);
    free_string(kept);
}

TEST_F(TextValues, AssignUsesUpATemporarySourceOnly)
{
    Text* dest = new_string(0, 0);
    EXPECT_EQ(assign_string(dest, temp("abc")), dest);
    EXPECT_EQ(dest->bytes, "abc");
    EXPECT_EQ(temp_string_count(), 0u);

    Text* source = lasting("xyz");
    assign_string(dest, source);
    EXPECT_EQ(dest->bytes, "xyz");
    EXPECT_EQ(source->bytes, "xyz");   // still alive

    assign_string(dest, dest);         // onto itself: unchanged, not freed
    EXPECT_EQ(dest->bytes, "xyz");

    Text* temp_dest = temp("t");
    assign_string(temp_dest, temp_dest);
    EXPECT_EQ(temp_string_count(), 1u);
    release_temp_strings(mark, 0);
    free_string(source);
    free_string(dest);
}

TEST_F(TextValues, ConcatUsesUpTemporaryInputsAndReturnsTheOtherWhenOneIsEmpty)
{
    // Both non-empty: a new temporary; the temporary inputs are gone.
    Text* joined = concat_strings(temp(" 24"), temp_string_from_cstr(" "));
    EXPECT_EQ(joined->bytes, " 24 ");
    EXPECT_TRUE(joined->temporary);
    EXPECT_EQ(temp_string_count(), 1u);

    // One input empty: the other is the result itself.
    Text* b = temp("b");
    EXPECT_EQ(concat_strings(temp(""), b), b);
    Text* a = temp("a");
    EXPECT_EQ(concat_strings(a, temp_string_from_bytes("", 0)), a);
    EXPECT_EQ(temp_string_count(), 3u);   // joined, a, b

    // Lasting inputs are not used up, and may be returned themselves.
    Text* key = lasting("k");
    Text* empty = new_string(0, 0);
    EXPECT_EQ(concat_strings(key, empty), key);
    Text* kk = concat_strings(key, key);
    EXPECT_EQ(kk->bytes, "kk");
    EXPECT_EQ(key->bytes, "k");

    // The same temporary twice is used up once.
    Text* twice = temp("ab");
    EXPECT_EQ(concat_strings(twice, twice)->bytes, "abab");

    // Both empty, the same empty temporary twice.
    Text* blank = temp("");
    EXPECT_EQ(concat_strings(blank, blank), blank);

    release_temp_strings(mark, 0);
    EXPECT_EQ(temp_string_count(), 0u);
    free_string(key);
    free_string(empty);
    EXPECT_EQ(text_count(), 0u);
}

TEST_F(TextValues, FreeStringOfTemporaryLeavesTheListAndASecondFreeIsHarmless)
{
    Text* item = temp("item");
    free_string(item);
    EXPECT_EQ(temp_string_count(), 0u);
    free_string(item);      // released already: ignored
    free_string(nullptr);
    release_temp_strings(mark, 0);

    Text* variable = lasting("v");
    free_string(variable);
    free_string(variable);
    EXPECT_EQ(text_count(), 0u);
}

TEST_F(TextValues, MakingAndComparing)
{
    EXPECT_EQ(one_char_string(45)->bytes, "-");
    EXPECT_EQ(one_char_string(0)->bytes, std::string(1, '\0'));
    EXPECT_EQ(one_char_string(255)->bytes, "\xff");
    EXPECT_EQ(pending_error.load(), 0u);
    for (int32_t bad : {-1, 256}) {
        renew_run_control();
        EXPECT_EQ(one_char_string(bad)->bytes, "");
        EXPECT_EQ(pending_error.load(), 5u) << bad;
    }
    renew_run_control();

    EXPECT_EQ(new_string(3, 1)->bytes, "   ");
    EXPECT_EQ(new_string(-2, 1)->bytes, "");
    EXPECT_EQ(temp_string_from_bytes("a\0b", 3)->length(), 3);   // a NUL is a byte like any other
    EXPECT_EQ(temp_string_from_cstr("a\0b")->length(), 1);

    struct Case {
        std::string a, b;
        int32_t equal;
    };
    const Case cases[] = {
        {"+", "+", -1}, {"", "", -1}, {"+", "-", 0}, {"+", "", 0},
        {"a", "ab", 0}, {std::string("a\0", 2), "a", 0},
    };
    for (const Case& c : cases) {
        Text* a = temp(c.a);
        Text* b = temp(c.b);
        EXPECT_EQ(strings_equal(a, b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(a->bytes, c.a);   // not used up
    }
    release_temp_strings(mark, 0);
    EXPECT_EQ(temp_string_count(), 0u);
}

// Released texts are used again for new ones: nothing of the old value
// shows through, and more texts than are kept for reuse come and go cleanly.
TEST_F(TextValues, NewTextsStartFreshAfterReleasedOnes)
{
    std::vector<Text*> many;
    for (int i = 0; i < 100; ++i) many.push_back(temp(std::string(40, char('a' + i % 26))));
    Text* kept = lasting("a lasting text longer than a short one");
    free_string(kept);
    release_temp_strings(mark, 0);
    EXPECT_EQ(text_count(), 0u);

    Text* spaces = new_string(3, 0);
    EXPECT_EQ(spaces->bytes, "   ");
    EXPECT_FALSE(spaces->temporary);
    Text* empty = temp("");
    EXPECT_EQ(empty->bytes, "");
    EXPECT_TRUE(empty->temporary);
    Text* key = one_char_string(45);
    EXPECT_EQ(key->bytes, "-");
    EXPECT_TRUE(key->temporary);
    EXPECT_EQ(text_count(), 3u);
    EXPECT_EQ(temp_string_count(), 2u);

    free_string(spaces);
    free_string(spaces);   // a second release is ignored
    EXPECT_EQ(text_count(), 2u);
    release_temp_strings(mark, 0);
    EXPECT_EQ(text_count(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// A text kept for reuse is poisoned: a use after its release is reported.
TEST_F(TextValues, UseAfterReleaseIsStillReported)
{
    Text* text = temp("gone");
    release_temp_strings(mark, 0);
    EXPECT_DEATH(static_cast<void>(*static_cast<volatile bool*>(&text->temporary)), "use-after-poison");
}
#endif

TEST_F(TextValues, ResetFreesLastingTextsToo)
{
    lasting("last_key of the previous run");
    temp("a temporary");
    EXPECT_EQ(text_count(), 2u);
    renew_text_values();
    EXPECT_EQ(temp_string_count(), 0u);
    EXPECT_EQ(text_count(), 0u);
}

}  // namespace
