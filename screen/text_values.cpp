// Text values: counted 8-bit strings, the list of temporaries and the rules
// by which an operation "uses up" a temporary input.
//
// Every text made here is recorded in a registry of live texts, so that
// text_values_reset can free them all at the start of a run and so that a
// text released twice (or a pointer that was never a text) is ignored
// instead of being freed twice. Temporaries are also listed in the order
// they were made, each with a serial number: a mark is the next serial, and
// release_temp_strings frees the list's tail from the newest back to the
// mark. A temporary used up early simply leaves the list.
//
// Program thread only, like the routine that uses them: no lock.
#include "text_values.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "run_control.h"

namespace {

struct Registry {
    std::unordered_set<Text*> live;
    std::vector<std::pair<uint64_t, Text*>> temporaries;   // oldest first
    uint64_t next_serial = 1;

    ~Registry() { free_all(); }

    void free_all()
    {
        for (Text* text : live) delete text;
        live.clear();
        temporaries.clear();
    }
};

Registry& registry()
{
    static Registry the_registry;
    return the_registry;
}

Text* make_text(std::string bytes, bool temporary)
{
    Registry& r = registry();
    Text* text = new Text;
    text->bytes = std::move(bytes);
    text->temporary = temporary;
    r.live.insert(text);
    if (temporary) r.temporaries.emplace_back(r.next_serial++, text);
    return text;
}

// Frees a live text and takes it off the temporaries' list; anything else
// (already freed, null) is left alone.
void release(Text* text)
{
    Registry& r = registry();
    if (text == nullptr || r.live.erase(text) == 0) return;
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
    delete text;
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
    Registry& r = registry();
    while (!r.temporaries.empty() && r.temporaries.back().first >= mark) {
        Text* text = r.temporaries.back().second;
        r.temporaries.pop_back();
        r.live.erase(text);
        delete text;
    }
    return value;
}

size_t temp_string_count() { return registry().temporaries.size(); }

size_t text_count() { return registry().live.size(); }

void text_values_reset() { registry().free_all(); }
