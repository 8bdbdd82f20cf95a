/*
 * Fills the window-call table with thin wrappers over freeglut and std::exit. The global table is
 * set from it at static initialization, so handlers reach the toolkit unless a test swaps entries.
 */
#include "window_calls.h"

#include <GL/freeglut.h>

#include <cstdlib>

namespace {

void postRedisplay() { glutPostRedisplay(); }
void fullScreen() { glutFullScreen(); }
void reshapeWindow(int w, int h) { glutReshapeWindow(w, h); }
void positionWindow(int x, int y) { glutPositionWindow(x, y); }
void setCursor(int shape) { glutSetCursor(shape); }
void exitProgram(int status) { std::exit(status); }
int elapsedMs() { return glutGet(GLUT_ELAPSED_TIME); }

}  // namespace

// Builds a fresh table on each call, so a test can restore every entry after replacing some.
WindowCalls glutWindowCalls()
{
    return {postRedisplay, fullScreen, reshapeWindow, positionWindow, setCursor, exitProgram, elapsedMs};
}

WindowCalls windowCalls = glutWindowCalls();
