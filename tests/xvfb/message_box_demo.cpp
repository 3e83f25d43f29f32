// Shows desktop message boxes one after the other and prints each answer
// (yes, no or ok) on its own line. Each argument is one box:
//   yesno:TITLE   the run-time error box text, buttons Yes and No
//   ok:TITLE      "Out of memory", button OK
// Without arguments: one yes/no box "Unhandled Error #9", one ok box
// "Critical Error #3".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "message_box.h"

int main(int argc, char** argv)
{
    std::vector<std::string> boxes(argv + 1, argv + argc);
    if (boxes.empty()) boxes = {"yesno:Unhandled Error #9", "ok:Critical Error #3"};
    for (const std::string& box : boxes) {
        MessageBoxRequest request;
        if (box.rfind("yesno:", 0) == 0) {
            request = {box.substr(6), "Line:89\nSubscript out of range\nContinue?", BoxButtons::yes_no};
        } else if (box.rfind("ok:", 0) == 0) {
            request = {box.substr(3), "Out of memory", BoxButtons::ok};
        } else {
            std::fprintf(stderr, "usage: message_box_demo [yesno:TITLE | ok:TITLE]...\n");
            return 2;
        }
        const BoxAnswer answer = show_desktop_message_box(request);
        std::printf("%s\n", answer == BoxAnswer::yes ? "yes" : answer == BoxAnswer::no ? "no" : "ok");
        std::fflush(stdout);
    }
    return 0;
}
