#pragma once

// Marks the entry points of the zrtutils shared library. The library is built with hidden
// visibility, so only what carries this mark is exported.
#if defined(_WIN32)
#if defined(ZRTUTILS_BUILDING)
#define ZRTUTILS_EXPORT __declspec(dllexport)
#else
#define ZRTUTILS_EXPORT __declspec(dllimport)
#endif
#else
#define ZRTUTILS_EXPORT __attribute__((visibility("default")))
#endif
