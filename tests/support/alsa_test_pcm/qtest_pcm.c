/* "qtest": an ALSA playback PCM plugin for tests.
 *
 *  - lock "/abs/file"   take an exclusive flock on that file while open; a
 *                       second open (any process) gets -EBUSY.
 *  - speed N            pace consumption at N times real time (default 1).
 *  - latency_ms N       device-side latency: frames leave the ring buffer in
 *                       real time and are heard N ms later; snd_pcm_delay
 *                       counts both (default 0).
 *  - pause false        the device cannot pause (as dmix); default true.
 *  - format NAME        take only that sample format (default S16_LE,
 *                       S24_3LE, S32_LE and FLOAT_LE).
 *
 * Consumption never overtakes what was written (a starved device plays
 * silence and resumes in real time), so no data is lost or repeated. Time
 * only runs while the PCM is running (pause stops it); snd_pcm_rewind takes
 * back frames not consumed yet. Data is discarded;
 * put a `file` PCM in front to capture it.
 */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#define HISTORY 2048 /* snapshots at least 5 ms apart: over 10 s */

typedef struct {
    snd_pcm_ioplug_t io;
    int lock_fd;
    double speed;
    double latency_s;
    snd_pcm_uframes_t boundary;
    int running;
    double clock;          /* device seconds elapsed while running */
    double last_wall;      /* wall time of the last clock update */
    double consumed;       /* frames taken from the ring buffer */
    uint64_t transferred;  /* frames handed to transfer (for dumps only) */
    /* (clock, consumed) snapshots to find what is heard latency_s ago */
    double hist_clock[HISTORY];
    double hist_frames[HISTORY];
    int hist_len, hist_pos;
} qtest_t;

static double wall_now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static void remember(qtest_t* q) {
    if (q->hist_len > 0) {
        int last = (q->hist_pos - 1 + HISTORY) % HISTORY;
        if (q->clock - q->hist_clock[last] < 0.005) return;
    }
    q->hist_clock[q->hist_pos] = q->clock;
    q->hist_frames[q->hist_pos] = q->consumed;
    q->hist_pos = (q->hist_pos + 1) % HISTORY;
    if (q->hist_len < HISTORY) q->hist_len++;
}

/* Frames the application has queued: its pointer, which also moves back on
 * snd_pcm_rewind (the plugin is not told about rewinds otherwise). */
static double written(qtest_t* q) { return (double)q->io.appl_ptr; }

static void advance(qtest_t* q) {
    double now = wall_now();
    if (q->running) {
        double dt = (now - q->last_wall) * q->speed;
        q->clock += dt;
        q->consumed += dt * q->io.rate;
        if (q->consumed > written(q)) q->consumed = written(q);
        remember(q);
    }
    q->last_wall = now;
}

/* Frames heard by now: consumption as it was latency_s ago. */
static double heard(qtest_t* q) {
    if (q->latency_s <= 0 || q->hist_len == 0) return q->consumed;
    double t = q->clock - q->latency_s;
    double best = 0;
    for (int k = 0; k < q->hist_len; k++) {
        int i = (q->hist_pos - 1 - k + HISTORY) % HISTORY;
        if (q->hist_clock[i] <= t) {
            int j = (i + 1) % HISTORY;
            best = q->hist_frames[i];
            if (k > 0 && q->hist_clock[j] > q->hist_clock[i]) {
                double f = (t - q->hist_clock[i]) / (q->hist_clock[j] - q->hist_clock[i]);
                best += f * (q->hist_frames[j] - q->hist_frames[i]);
            }
            return best;
        }
    }
    return 0;
}

static void arm(qtest_t* q, int on) {
    struct itimerspec its;
    memset(&its, 0, sizeof its);
    if (on && q->io.rate > 0) {
        double period = (double)q->io.period_size / q->io.rate / q->speed / 4.0;
        if (period < 0.001) period = 0.001;
        its.it_value.tv_sec = (time_t)period;
        its.it_value.tv_nsec = (long)((period - (double)its.it_value.tv_sec) * 1e9);
        its.it_interval = its.it_value;
    } else if (on) {
        its.it_value.tv_nsec = 1000000;
        its.it_interval = its.it_value;
    }
    timerfd_settime(q->io.poll_fd, 0, &its, NULL);
}

static int q_start(snd_pcm_ioplug_t* io) {
    qtest_t* q = io->private_data;
    q->last_wall = wall_now();
    q->running = 1;
    remember(q);
    return 0;
}

static int q_stop(snd_pcm_ioplug_t* io) {
    qtest_t* q = io->private_data;
    advance(q);
    q->running = 0;
    return 0;
}

static snd_pcm_sframes_t q_pointer(snd_pcm_ioplug_t* io) {
    qtest_t* q = io->private_data;
    advance(q);
    uint64_t c = (uint64_t)q->consumed;
    return (snd_pcm_sframes_t)(q->boundary ? c % q->boundary : c % io->buffer_size);
}

static snd_pcm_sframes_t q_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                    snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    (void)areas;
    (void)offset;
    qtest_t* q = io->private_data;
    q->transferred += size;
    return (snd_pcm_sframes_t)size;
}

static int q_prepare(snd_pcm_ioplug_t* io) {
    qtest_t* q = io->private_data;
    q->running = 0;
    q->clock = 0;
    q->consumed = 0;
    q->transferred = 0;
    q->hist_len = q->hist_pos = 0;
    arm(q, 1);
    return 0;
}

static int q_pause(snd_pcm_ioplug_t* io, int enable) {
    qtest_t* q = io->private_data;
    advance(q);
    q->running = !enable;
    q->last_wall = wall_now();
    return 0;
}

static int q_sw_params(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params) {
    qtest_t* q = io->private_data;
    snd_pcm_uframes_t b = 0;
    if (snd_pcm_sw_params_get_boundary(params, &b) == 0) q->boundary = b;
    return 0;
}

static int q_delay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* delayp) {
    qtest_t* q = io->private_data;
    advance(q);
    double d = written(q) - heard(q);
    *delayp = d > 0 ? (snd_pcm_sframes_t)(d + 0.5) : 0;
    return 0;
}

static int q_poll_revents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                          unsigned short* revents) {
    qtest_t* q = io->private_data;
    uint64_t ticks;
    if (nfds >= 1 && (pfd[0].revents & POLLIN)) {
        ssize_t r = read(io->poll_fd, &ticks, sizeof ticks);
        (void)r;
    }
    advance(q);
    double avail = (double)io->buffer_size - (written(q) - q->consumed);
    snd_pcm_uframes_t avail_min = io->period_size;
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(io->pcm, sw) == 0) snd_pcm_sw_params_get_avail_min(sw, &avail_min);
    *revents = (avail >= (double)avail_min || io->state != SND_PCM_STATE_RUNNING) ? POLLOUT : 0;
    if (io->state == SND_PCM_STATE_DRAINING) *revents = POLLOUT;
    return 0;
}

static int q_close(snd_pcm_ioplug_t* io) {
    qtest_t* q = io->private_data;
    if (io->poll_fd >= 0) close(io->poll_fd);
    if (q->lock_fd >= 0) close(q->lock_fd); /* releases the flock */
    free(q);
    return 0;
}

static const snd_pcm_ioplug_callback_t q_callbacks = {
    .start = q_start,
    .stop = q_stop,
    .pointer = q_pointer,
    .transfer = q_transfer,
    .close = q_close,
    .sw_params = q_sw_params,
    .prepare = q_prepare,
    .pause = q_pause,
    .poll_revents = q_poll_revents,
    .delay = q_delay,
};

/* The same without pause, like devices that cannot pause (dmix). */
static const snd_pcm_ioplug_callback_t q_callbacks_nopause = {
    .start = q_start,
    .stop = q_stop,
    .pointer = q_pointer,
    .transfer = q_transfer,
    .close = q_close,
    .sw_params = q_sw_params,
    .prepare = q_prepare,
    .poll_revents = q_poll_revents,
    .delay = q_delay,
};

static int set_constraints(snd_pcm_ioplug_t* io, snd_pcm_format_t only) {
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_S32_LE,
                                           SND_PCM_FORMAT_FLOAT_LE};
    const unsigned int one[] = {(unsigned int)only};
    int err;
    if ((err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0) return err;
    if (only == SND_PCM_FORMAT_UNKNOWN)
        err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 4, formats);
    else
        err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, one);
    if (err < 0) return err;
    if ((err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8)) < 0) return err;
    if ((err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 4000, 192000)) < 0) return err;
    if ((err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0)
        return err;
    if ((err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1 << 22)) < 0)
        return err;
    return snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
}

SND_PCM_PLUGIN_DEFINE_FUNC(qtest) {
    (void)root;
    snd_config_iterator_t i, next;
    const char* lock_path = NULL;
    double speed = 1.0;
    long latency_ms = 0;
    int can_pause = 1;
    snd_pcm_format_t only = SND_PCM_FORMAT_UNKNOWN;
    int err;

    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0) continue;
        if (!strcmp(id, "comment") || !strcmp(id, "type") || !strcmp(id, "hint")) continue;
        if (!strcmp(id, "lock")) {
            if (snd_config_get_string(n, &lock_path) < 0) return -EINVAL;
            continue;
        }
        if (!strcmp(id, "speed")) {
            if (snd_config_get_ireal(n, &speed) < 0 || speed <= 0) return -EINVAL;
            continue;
        }
        if (!strcmp(id, "latency_ms")) {
            if (snd_config_get_integer(n, &latency_ms) < 0 || latency_ms < 0) return -EINVAL;
            continue;
        }
        if (!strcmp(id, "pause")) {
            if ((can_pause = snd_config_get_bool(n)) < 0) return -EINVAL;
            continue;
        }
        if (!strcmp(id, "format")) {
            const char* f = NULL;
            if (snd_config_get_string(n, &f) < 0 || (only = snd_pcm_format_value(f)) == SND_PCM_FORMAT_UNKNOWN)
                return -EINVAL;
            continue;
        }
        SNDERR("qtest: unknown field %s", id);
        return -EINVAL;
    }
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;

    qtest_t* q = calloc(1, sizeof *q);
    if (!q) return -ENOMEM;
    q->lock_fd = -1;
    q->speed = speed;
    q->latency_s = (double)latency_ms / 1000.0;
    if (lock_path) {
        q->lock_fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (q->lock_fd < 0) {
            free(q);
            return -errno;
        }
        if (flock(q->lock_fd, LOCK_EX | LOCK_NB) < 0) {
            close(q->lock_fd);
            free(q);
            return -EBUSY;
        }
    }
    int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (tfd < 0) {
        err = -errno;
        if (q->lock_fd >= 0) close(q->lock_fd);
        free(q);
        return err;
    }
    q->io.version = SND_PCM_IOPLUG_VERSION;
    q->io.name = "Quorvex test PCM";
    q->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    q->io.callback = can_pause ? &q_callbacks : &q_callbacks_nopause;
    q->io.private_data = q;
    q->io.poll_fd = tfd;
    q->io.poll_events = POLLIN;
    q->io.mmap_rw = 0;

    err = snd_pcm_ioplug_create(&q->io, name, stream, mode);
    if (err < 0) {
        close(tfd);
        if (q->lock_fd >= 0) close(q->lock_fd);
        free(q);
        return err;
    }
    err = set_constraints(&q->io, only);
    if (err < 0) {
        snd_pcm_ioplug_delete(&q->io);
        return err;
    }
    *pcmp = q->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(qtest);
