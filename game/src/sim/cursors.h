// The mouse-pointer images the level asks for, by index.
#pragma once

constexpr int kCursorArrow = 0;
constexpr int kCursorOpen = 1;
constexpr int kCursorGrab = 2;
constexpr int kCursorClick = 3;
constexpr int kCursorClickPressed = 4;
constexpr int kCursorCount = 5;
