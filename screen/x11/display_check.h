// The display looked at before freeglut opens it, and freeglut's fatal
// errors taken over; main thread, during the window's start-up.
#pragma once

// Opens a connection of our own to the display and checks that it offers
// OpenGL (the GLX extension). When it does not, or there is no display,
// writes one line on stderr saying what is missing and returns false.
// Otherwise the connection stays open until start_up_done(), to tell a lost
// connection from other faults: the display's address it reached finds
// freeglut's connection too.
bool display_offers_opengl(const char* program_name);

// From here until start_up_done(), on the main thread:
// - a fatal error of freeglut (a display it cannot use) ends the process
//   with exit code 1 and one line on stderr, without exit handlers:
//   freeglut would call exit() while the other threads still run; this
//   stays so after start_up_done();
// - freeglut's warnings are held back, so that a failing start-up says one
//   line;
// - a crash on this thread while one of the program's connections to the
//   display is lost (the server gone, or the connection killed as xkill
//   does; ours or freeglut's) ends the process as a lost connection does
//   (exit code 1, its one line). Mesa reads an answer of its own
//   connection without checking it, and a connection lost at that moment
//   has no answer; any other crash stays a crash;
// - so does a fatal error of freeglut while a connection is lost.
void take_glut_errors();

// Until start_up_done(): when one of the program's connections to the
// display is lost, ends the process as a lost connection does; returns
// otherwise (after up to a quarter of a second's wait for a hang-up). For
// a failure of the start-up that a lost connection may cause.
void end_if_a_connection_was_lost();

// The window exists: the held warnings are written (later ones as they
// come), the crash watch ends and our connection is closed.
void start_up_done();
