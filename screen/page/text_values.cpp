// Text values: counted 8-bit strings, the list of temporaries and the rules
// by which an operation "uses up" a temporary input.
//
// Every text made here is recorded in a registry of the texts in use, so
// that renewing the run's state frees them all at the start of a run and so
// that a text released twice (or a pointer that was never a text) is
// ignored instead of being freed twice. Temporaries are also listed in the
// order they were made, each with a serial number: a mark is the next
// serial, and release_temp_strings frees the list's tail from the newest
// back to the mark. A temporary used up early simply leaves the list.
//
// A released text object is kept (emptied) for the next text made, up to a
// few of them, and stays in the registry marked as not in use: a loop that
// makes and releases texts, like the key polls of the waits, allocates
// nothing once it runs. In the AddressSanitizer build a kept object is
// poisoned, so a use after its release is still reported.
//
// Program thread only, like the routine that uses them: no lock.
#include "text_values.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "run_control.h"
#include "run_part.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEXT_VALUES_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEXT_VALUES_POISON 1
#endif
#endif
#if defined(TEXT_VALUES_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t most_kept_texts = 32;

void poison_kept(Text* text)
{
#if defined(TEXT_VALUES_POISON)
    ASAN_POISON_MEMORY_REGION(text, sizeof(Text));
#else
    (void)text;
#endif
}

void unpoison_kept(Text* text)
{
#if defined(TEXT_VALUES_POISON)
    ASAN_UNPOISON_MEMORY_REGION(text, sizeof(Text));
#else
    (void)text;
#endif
}

}  // namespace

struct TextRegistry {
    // Every text object of the registry: true while in use, false while
    // kept for reuse (then it is also in `kept`).
    std::unordered_map<Text*, bool> texts;
    std::vector<Text*> kept;
    size_t in_use = 0;
    std::vector<std::pair<uint64_t, Text*>> temporaries;   // oldest first
    uint64_t next_serial = 1;

    TextRegistry() { kept.reserve(most_kept_texts); }
    ~TextRegistry() { free_all(); }

    void free_all()
    {
        for (const auto& [text, used] : texts) {
            if (!used) unpoison_kept(text);
            delete text;
        }
        texts.clear();
        kept.clear();
        in_use = 0;
        temporaries.clear();
    }
};

TextValuesState::~TextValuesState() = default;

namespace {
constinit Lasting<TextValuesState> text_values;
}  // namespace

void renew_text_values() { renew(text_values.part); }

namespace {

TextRegistry& registry()
{
    // Made with the first text of a run (or of a test that makes texts
    // without a run).
    std::unique_ptr<TextRegistry>& made = text_values.part.registry;
    if (!made) made = std::make_unique<TextRegistry>();
    return *made;
}

Text* make_text(std::string bytes, bool temporary)
{
    TextRegistry& r = registry();
    Text* text;
    if (!r.kept.empty()) {
        text = r.kept.back();
        r.kept.pop_back();
        unpoison_kept(text);
        r.texts[text] = true;
    } else {
        text = new Text;
        r.texts.emplace(text, true);
    }
    ++r.in_use;
    text->bytes = std::move(bytes);
    text->temporary = temporary;
    if (temporary) r.temporaries.emplace_back(r.next_serial++, text);
    return text;
}

// A text in use leaves use: kept for reuse, or freed when enough are kept.
// Not on the temporaries' list any more.
void retire(TextRegistry& r, std::unordered_map<Text*, bool>::iterator entry)
{
    Text* text = entry->first;
    --r.in_use;
    if (r.kept.size() >= most_kept_texts) {
        r.texts.erase(entry);
        delete text;
        return;
    }
    entry->second = false;
    std::string().swap(text->bytes);   // gives a long text's memory back
    text->temporary = false;
    r.kept.push_back(text);
    poison_kept(text);
}

// Releases a text in use and takes it off the temporaries' list; anything
// else (already released, null) is left alone.
void release(Text* text)
{
    TextRegistry& r = registry();
    if (text == nullptr) return;
    const auto entry = r.texts.find(text);
    if (entry == r.texts.end() || !entry->second) return;
    if (text->temporary) {
        // Used-up temporaries are nearly always the newest: search backwards.
        auto& list = r.temporaries;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->second == text) {
                list.erase(std::next(it).base());
                break;
            }
        }
    }
    retire(r, entry);
}

void use_up(Text* text)
{
    if (text != nullptr && text->temporary) release(text);
}

bool is_empty(const Text* text) { return text == nullptr || text->bytes.empty(); }

}  // namespace

Text* new_string(int32_t length, int32_t temporary)
{
    return make_text(std::string(static_cast<size_t>(std::max(length, 0)), ' '), temporary != 0);
}

Text* assign_string(Text* dest, Text* source)
{
    if (dest == source) return dest;   // nothing to copy, nothing to use up
    if (dest != nullptr) {
        if (source != nullptr) dest->bytes = source->bytes;
        else dest->bytes.clear();
    }
    use_up(source);
    return dest;
}

Text* concat_strings(Text* a, Text* b)
{
    if (is_empty(a) || is_empty(b)) {
        // One input is empty: the other is the result itself; the empty one,
        // when temporary, is used up (the same text twice is kept).
        Text* result = is_empty(b) ? a : b;
        Text* other = result == a ? b : a;
        if (other != result) use_up(other);
        return result != nullptr ? result : make_text(std::string(), true);
    }
    Text* result = make_text(a->bytes + b->bytes, true);
    use_up(a);
    if (b != a) use_up(b);
    return result;
}

Text* temp_string_from_bytes(const char* bytes, int32_t length)
{
    if (bytes == nullptr || length <= 0) return make_text(std::string(), true);
    return make_text(std::string(bytes, static_cast<size_t>(length)), true);
}

Text* temp_string_from_cstr(const char* bytes)
{
    return make_text(bytes != nullptr ? std::string(bytes) : std::string(), true);
}

Text* one_char_string(int32_t code)
{
    if (code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return make_text(std::string(), true);
    }
    return make_text(std::string(1, static_cast<char>(code)), true);
}

int32_t strings_equal(const Text* a, const Text* b)
{
    const std::string empty;
    const std::string& x = a != nullptr ? a->bytes : empty;
    const std::string& y = b != nullptr ? b->bytes : empty;
    return x == y ? -1 : 0;
}

void free_string(Text* text) { release(text); }

size_t temp_string_mark() { return static_cast<size_t>(registry().next_serial); }

int64_t release_temp_strings(size_t mark, int64_t value)
{
    TextRegistry& r = registry();
    while (!r.temporaries.empty() && r.temporaries.back().first >= mark) {
        Text* text = r.temporaries.back().second;
        r.temporaries.pop_back();
        retire(r, r.texts.find(text));
    }
    return value;
}

size_t temp_string_count() { return registry().temporaries.size(); }

size_t text_count() { return registry().in_use; }

