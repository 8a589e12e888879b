#include "platform/sql/detail/SQLiteMutex.h"

#include <pthread.h>

#include <array>
#include <new>

namespace plat::detail {
namespace {

// Tries before sleeping, each after a pause: about ten microseconds, past the longest the
// library holds one of these, far below a sleeping waiter's wake-up.
constexpr int kSpins = 400;

struct TMutex {
    pthread_mutex_t M;
};

// The library's static mutexes, SQLITE_MUTEX_STATIC_MAIN up to SQLITE_MUTEX_STATIC_VFS3.
constexpr int kFirstStatic = SQLITE_MUTEX_STATIC_MAIN;
constexpr int kStatics = SQLITE_MUTEX_STATIC_VFS3 - kFirstStatic + 1;
std::array<TMutex, kStatics> gStatics;

void InitMutex(TMutex& m, bool recursive) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(&m.M, &a);
    pthread_mutexattr_destroy(&a);
}

TMutex* Of(sqlite3_mutex* p) {
    return reinterpret_cast<TMutex*>(p);
}

int Init() {
    // The library never enters a static one twice.
    for (auto& m : gStatics)
        InitMutex(m, false);
    return SQLITE_OK;
}

int End() {
    return SQLITE_OK;
}

sqlite3_mutex* Alloc(int type) {
    if (type == SQLITE_MUTEX_FAST || type == SQLITE_MUTEX_RECURSIVE) {
        auto* m = new (std::nothrow) TMutex;
        if (m)
            InitMutex(*m, type == SQLITE_MUTEX_RECURSIVE);
        return reinterpret_cast<sqlite3_mutex*>(m);
    }
    if (type < kFirstStatic || type >= kFirstStatic + kStatics)
        return nullptr;
    return reinterpret_cast<sqlite3_mutex*>(
        &gStatics[static_cast<std::size_t>(type - kFirstStatic)]);
}

void Free(sqlite3_mutex* p) {
    TMutex* m = Of(p);
    if (m >= gStatics.data() && m < gStatics.data() + kStatics)
        return;
    pthread_mutex_destroy(&m->M);
    delete m;
}

void Enter(sqlite3_mutex* p) {
    TMutex* m = Of(p);
    for (int i = 0; i < kSpins; ++i) {
        if (pthread_mutex_trylock(&m->M) == 0)
            return;
        __builtin_ia32_pause();
    }
    pthread_mutex_lock(&m->M);
}

int Try(sqlite3_mutex* p) {
    return pthread_mutex_trylock(&Of(p)->M) == 0 ? SQLITE_OK : SQLITE_BUSY;
}

void Leave(sqlite3_mutex* p) {
    pthread_mutex_unlock(&Of(p)->M);
}

// Only the library's debug builds ask, inside their assertions.
int Held(sqlite3_mutex*) {
    return 1;
}

const sqlite3_mutex_methods kMethods{Init, End, Alloc, Free, Enter, Try, Leave, Held, Held};

} // namespace

const sqlite3_mutex_methods& SpinningMutexes() {
    return kMethods;
}

} // namespace plat::detail
