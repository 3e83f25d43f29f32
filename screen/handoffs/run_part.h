// A part of a run's state, as each layer of the runtime keeps its own.
//
// A layer defines its parts beside their declarations: the words the threads
// share (pending_error, program_wake, key_queue, ...) as objects of their
// own, all zero at the start of a run; the rest of its state in a struct
// (PageState, PresentationState, ...), in its start state by its member
// initialisers. Nothing is bound during static initialisation: every part is
// constinit (the layers' check refuses code run before main in the core,
// but for registering destructors); what a part allocates is made by its
// renew_... function (the start screen) or on first use (the texts'
// registry). A part whose destructor would free
// something is held in a Lasting, never destroyed: no exit-time destructor
// frees what another thread still uses while the process ends.
//
// Each layer's renew_... function renews its words and its parts (renew()),
// and runtime_setup (runtime/run_state.cpp) calls them all, the frame
// requests before the page (run_state.cpp says why), the rest in any order;
// tests/run_state_test.cpp fails when one is left out or the page comes
// before the frame requests.
#pragma once

#include <memory>

// Holds a part without ever destroying it.
template <class Part>
union Lasting {
    Part part;
    constexpr Lasting() : part() {}
    ~Lasting() {}
};

// Makes a part anew, in place, in its start state. Only while no other
// thread uses it: before the run's threads start, or in a test.
template <class Part>
void renew(Part& part)
{
    std::destroy_at(&part);
    std::construct_at(&part);
}
