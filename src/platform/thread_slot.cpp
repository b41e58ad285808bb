/*
 * Wraps the platform's per-thread key, FlsAlloc on Windows and pthread_key_create elsewhere, and
 * keeps it as an unsigned long on both. Get and Set read and write the calling thread's pointer,
 * and the release function receives a thread's stored pointer when that thread ends. A failure to
 * create the key throws std::system_error with the system's code.
 */
#include "platform/thread_slot.h"

#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace vigilog {

#ifdef _WIN32

ThreadSlot::ThreadSlot(Release release) {
  const DWORD key = FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(release));
  if (key == FLS_OUT_OF_INDEXES)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "FlsAlloc");
  key_ = key;
}

void* ThreadSlot::Get() const { return FlsGetValue(static_cast<DWORD>(key_)); }

void ThreadSlot::Set(void* value) { FlsSetValue(static_cast<DWORD>(key_), value); }

#else

ThreadSlot::ThreadSlot(Release release) {
  pthread_key_t key;
  if (const int rc = pthread_key_create(&key, release); rc != 0)
    throw std::system_error(rc, std::generic_category(), "pthread_key_create");
  key_ = static_cast<unsigned long>(key);
}

void* ThreadSlot::Get() const { return pthread_getspecific(static_cast<pthread_key_t>(key_)); }

void ThreadSlot::Set(void* value) { pthread_setspecific(static_cast<pthread_key_t>(key_), value); }

#endif

}  // namespace vigilog
