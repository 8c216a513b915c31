// <AL/alext.h> for emscripten, whose OpenAL (over WebAudio) ships al.h and alc.h only. The
// declarations are OpenAL Soft's own header, copied by tools/web/build-deps.sh into
// include/openal-soft/ beside emscripten's al.h and alc.h (it includes them by quoted name); the
// calling-convention macros it expects are not in emscripten's al.h. The browser implements none
// of these extensions: alcIsExtensionPresent answers false, and the game falls back to the device.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>
#ifndef AL_APIENTRY
#define AL_APIENTRY
#endif
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif
#ifndef AL_API
#define AL_API extern
#endif
#ifndef ALC_API
#define ALC_API extern
#endif
#include <openal-soft/alext.h>
