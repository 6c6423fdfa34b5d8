#pragma once

// The one place the GL ES 2 headers come in, so every file sees the same ones.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
