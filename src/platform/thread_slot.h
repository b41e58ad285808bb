// A pointer per thread that is released when its thread ends. A thread_local
// object with a destructor is not safe on MinGW: the emulated thread storage
// can be freed before that destructor runs, which then reads freed memory.
// The slot holds a plain pointer, and the platform's own thread-end callback
// (a fiber-local slot on Windows, a pthread key elsewhere) releases it.
#pragma once

namespace vigilog {

class ThreadSlot {
 public:
  using Release = void (*)(void*);
  explicit ThreadSlot(Release release);
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;
  // The calling thread's pointer; null until Set.
  void* Get() const;
  void Set(void* value);

 private:
  unsigned long key_;
};

}  // namespace vigilog
