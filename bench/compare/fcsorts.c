// Preloaded into a program (LD_PRELOAD), prints each fontconfig fallback
// sort and font match with the requested family and language and the time
// the call took, the substitution just before it included: what a start
// asks fontconfig, and what for. FCSORTS_BACKTRACE=1 adds the callers.
//
//   LD_PRELOAD=build/bench/compare/libfcsorts.so silbenwerker 2>&1 | grep '^fcsorts'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fontconfig/fontconfig.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The family and languages of the last pattern substituted, as the caller
// asked for them, and the time the substitution took.
static char asked[256] = "(pattern not substituted)";
static double substituted_ms;

static void report(const char* what, double ms)
{
    fprintf(stderr, "fcsorts %s %s %.3f ms\n", what, asked, ms + substituted_ms);
    substituted_ms = 0;
    snprintf(asked, sizeof asked, "(pattern not substituted)");
    if (getenv("FCSORTS_BACKTRACE")) {
        void* frames[24];
        const int n = backtrace(frames, 24);
        backtrace_symbols_fd(frames + 1, n - 1, 2);
    }
}

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind)
{
    static FcBool (*real)(FcConfig*, FcPattern*, FcMatchKind);
    if (!real)
        real = (FcBool (*)(FcConfig*, FcPattern*, FcMatchKind))dlsym(RTLD_NEXT, "FcConfigSubstitute");
    FcChar8* family = NULL;
    FcLangSet* langs = NULL;
    snprintf(asked, sizeof asked, "family=%s lang=",
             FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch ? (const char*)family : "-");
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch) {
        FcStrSet* set = FcLangSetGetLangs(langs);
        FcStrList* list = FcStrListCreate(set);
        for (FcChar8* l; (l = FcStrListNext(list));)
            strncat(asked, (const char*)l, sizeof asked - strlen(asked) - 1);
        FcStrListDone(list);
        FcStrSetDestroy(set);
    }
    const double t = now_ms();
    const FcBool ok = real(config, p, kind);
    substituted_ms = now_ms() - t;
    return ok;
}

FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp, FcResult* result)
{
    static FcFontSet* (*real)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
    if (!real)
        real = (FcFontSet * (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*)) dlsym(RTLD_NEXT, "FcFontSort");
    const double t = now_ms();
    FcFontSet* set = real(config, p, trim, csp, result);
    report("sort", now_ms() - t);
    return set;
}

FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result)
{
    static FcPattern* (*real)(FcConfig*, FcPattern*, FcResult*);
    if (!real)
        real = (FcPattern * (*)(FcConfig*, FcPattern*, FcResult*)) dlsym(RTLD_NEXT, "FcFontMatch");
    const double t = now_ms();
    FcPattern* match = real(config, p, result);
    report("match", now_ms() - t);
    return match;
}
