/* Starts a program and watches its first window under the X server of
 * $DISPLAY: prints the milliseconds from the start to the window's MapNotify
 * and to the end of the first burst of damage after it that leaves the
 * window non-blank ("painted"), and the program's peak resident set in kB.
 *
 *   startwatch [-b] [-q QUIET_MS] [-s SETTLE_MS] [-t TIMEOUT_MS] [-m MIN_SIDE] -- CMD ARGS...
 *
 * A burst ends after QUIET_MS without damage; -b accepts a blank window (for
 * a bare window, which has nothing else to show). Windows narrower or lower than
 * MIN_SIDE pixels (helper windows) are ignored. After that burst the window is
 * watched on up to LAST_MS after the start (-l, 1000 unless told): a repaint
 * nobody asked for still delays the frame the user sees. Output:
 * "MAPPED PAINTED PEAK_KB LAST", LAST the end of the last damage to the window
 * up to LAST_MS (PAINTED when there is none after the burst).
 * Exit 1 when no window is painted before TIMEOUT_MS. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long peak_kb(pid_t pid)
{
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld", &kb) == 1)
            break;
    fclose(f);
    return kb;
}

/* Ignore errors about windows that vanished between event and request. */
static int on_error(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

/* True when the window's pixels are not all one colour. */
static int non_blank(Display* d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return 0;
    XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    const unsigned long first = XGetPixel(img, 0, 0);
    int varied = 0;
    for (int y = 0; y < a.height && !varied; y += 2)
        for (int x = 0; x < a.width; x += 2)
            if (XGetPixel(img, x, y) != first) {
                varied = 1;
                break;
            }
    XDestroyImage(img);
    return varied;
}

int main(int argc, char** argv)
{
    double quiet = 60, settle = 400, timeout = 20000, last_ms = 1000;
    int min_side = 200, blank_ok = 0, opt;
    while ((opt = getopt(argc, argv, "bq:s:t:m:l:")) != -1) {
        switch (opt) {
        case 'b': blank_ok = 1; break;
        case 'q': quiet = atof(optarg); break;
        case 's': settle = atof(optarg); break;
        case 't': timeout = atof(optarg); break;
        case 'm': min_side = atoi(optarg); break;
        case 'l': last_ms = atof(optarg); break;
        default: fprintf(stderr, "usage: startwatch [-b] [-q ms] [-s ms] [-t ms] [-m px] [-l ms] -- CMD ARGS...\n"); return 2;
        }
    }
    if (optind >= argc) {
        fprintf(stderr, "startwatch: no command\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "startwatch: cannot open display\n");
        return 2;
    }
    int dmg_event, dmg_error;
    if (!XDamageQueryExtension(d, &dmg_event, &dmg_error)) {
        fprintf(stderr, "startwatch: no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(on_error);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    /* Damage on the root window covers everything drawn on the screen. */
    Damage damage = XDamageCreate(d, root, XDamageReportRawRectangles);
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }

    const double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(d));
        execvp(argv[optind], argv + optind);
        _exit(127);
    }
    if (pid < 0)
        return 2;

    Window win = 0;
    double mapped = -1, painted = -1, last_damage = -1;
    int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
    const int fd = ConnectionNumber(d);
    for (;;) {
        const double t = now_ms();
        if (t - t0 > timeout)
            break;
        if (last_damage >= 0 && t - last_damage >= quiet) {
            /* A burst has ended: done if it left something on the window. */
            if (blank_ok || non_blank(d, win)) {
                painted = last_damage;
                break;
            }
            last_damage = -1;
        }
        if (!XPending(d)) {
            double wait = timeout - (t - t0);
            if (last_damage >= 0)
                wait = quiet - (t - last_damage);
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, wait < 1 ? 1 : (int)wait);
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                fprintf(stderr, "startwatch: the program ended early\n");
                return 1;
            }
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double te = now_ms();
        if (e.type == MapNotify && !win && e.xmap.event == root) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= min_side && a.height >= min_side) {
                win = e.xmap.window;
                mapped = te;
                x0 = a.x, y0 = a.y, w0 = a.width, h0 = a.height;
            }
        } else if (e.type == dmg_event + XDamageNotify && win) {
            const XDamageNotifyEvent* de = (const XDamageNotifyEvent*)&e;
            const XRectangle* r = &de->area;
            /* Only damage on our window counts. */
            if (r->x < x0 + w0 && r->x + r->width > x0 && r->y < y0 + h0 && r->y + r->height > y0)
                last_damage = te;
        }
    }
    /* Repaints after the first frame, up to last_ms after the start. */
    double last = painted;
    while (painted >= 0) {
        const double t = now_ms();
        if (t - t0 >= last_ms)
            break;
        if (!XPending(d)) {
            struct pollfd p = {fd, POLLIN, 0};
            const double wait = last_ms - (t - t0);
            poll(&p, 1, wait < 1 ? 1 : (int)wait);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double te = now_ms();
        if (e.type == dmg_event + XDamageNotify) {
            const XRectangle* r = &((const XDamageNotifyEvent*)&e)->area;
            if (r->x < x0 + w0 && r->x + r->width > x0 && r->y < y0 + h0 && r->y + r->height > y0)
                last = te;
        }
    }
    long kb = -1;
    if (painted >= 0) {
        usleep((useconds_t)(settle * 1000));
        kb = peak_kb(pid);
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            goto reaped;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
reaped:
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    if (painted < 0) {
        fprintf(stderr, "startwatch: no painted window within %.0f ms\n", timeout);
        return 1;
    }
    printf("%.1f %.1f %ld %.1f\n", mapped - t0, painted - t0, kb, last - t0);
    return 0;
}
