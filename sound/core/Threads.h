// A lock and a thread on both systems (the Windows compiler's runtime has no
// std::mutex or std::thread).
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

namespace sound {

// Windows critical sections let a thread enter again but the default pthread mutex does not, so
// code holding a Lock must not Enter it again.
class Lock {
public:
#if defined(_WIN32)
    Lock() {
        InitializeCriticalSection(&section);
    }
    ~Lock() {
        DeleteCriticalSection(&section);
    }
    void Enter() {
        EnterCriticalSection(&section);
    }
    void Leave() {
        LeaveCriticalSection(&section);
    }
#else
    Lock() {
        pthread_mutex_init(&mutex, nullptr);
    }
    ~Lock() {
        pthread_mutex_destroy(&mutex);
    }
    void Enter() {
        pthread_mutex_lock(&mutex);
    }
    void Leave() {
        pthread_mutex_unlock(&mutex);
    }
#endif
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
#if defined(_WIN32)
    CRITICAL_SECTION section;
#else
    pthread_mutex_t mutex;
#endif
};

class Guard {
public:
    // Leaves the lock at the end of the scope, early returns included.
    explicit Guard(Lock& lock_) : lock(lock_) { lock.Enter(); }
    ~Guard() { lock.Leave(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    Lock& lock;
};

// Runs body(context) on a thread of its own; Join waits for it to return.
class Thread {
public:
    typedef void (*Body)(void* context);
    Thread() {}
    // Joins on destruction, because Entry reads body and context from this object.
    ~Thread() { Join(); }
    bool Start(Body body_, void* context_) {
        // Stored before the thread is created, since Entry reads them from the new thread.
        body = body_;
        context = context_;
#if defined(_WIN32)
        handle = CreateThread(nullptr, 0, Entry, this, 0, nullptr);
        return handle != nullptr;
#else
        // started stays false after a failed create, so Join then returns at once.
        started = pthread_create(&thread, nullptr, Entry, this) == 0;
        return started;
#endif
    }
    void Join() {
#if defined(_WIN32)
        // Joining twice is harmless, because the handle is cleared after the wait.
        if (!handle) return;
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
        handle = nullptr;
#else
        if (!started) return;
        pthread_join(thread, nullptr);
        started = false;
#endif
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
#if defined(_WIN32)
    static DWORD WINAPI Entry(void* self) {
        static_cast<Thread*>(self)->body(static_cast<Thread*>(self)->context);
        return 0;
    }
    HANDLE handle = nullptr;
#else
    static void* Entry(void* self) {
        static_cast<Thread*>(self)->body(static_cast<Thread*>(self)->context);
        return nullptr;
    }
    pthread_t thread;
    bool started = false;
#endif
    Body body = nullptr;
    void* context = nullptr;
};

inline void SleepMilliseconds(int ms) {
#if defined(_WIN32)
    Sleep(static_cast<DWORD>(ms));
#else
    // 1500 ms gives 1 second and 500000000 nanoseconds.
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
#endif
}

}  // namespace sound
