// The window toolkit's callbacks: each builds one event record and routes it.
#pragma once

void reshapeCallback(int w, int h);
void displayCallback();
void keyboardCallback(unsigned char key, int x, int y);
void specialCallback(int key, int x, int y);
void motionCallback(int x, int y);
void mouseCallback(int button, int state, int x, int y);
void dialsCallback(int dial, int value);
