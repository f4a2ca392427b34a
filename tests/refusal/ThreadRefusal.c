/* Preloaded into a game under test: refuses the Nth thread the process asks for (REFUSE_THREAD=N), as a
 * system at its process or memory limit does, and says so on stderr. Every other thread starts as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

typedef int (*CreateThread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static atomic_int asked;

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
    static CreateThread real;
    if (!real) real = (CreateThread)dlsym(RTLD_NEXT, "pthread_create");
    const int number = atomic_fetch_add(&asked, 1) + 1;
    const char* refused = getenv("REFUSE_THREAD");
    if (refused && atoi(refused) == number) {
        fprintf(stderr, "thread refusal: refused thread %d\n", number);
        return EAGAIN;
    }
    return real(thread, attributes, start, argument);
}
