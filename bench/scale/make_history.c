/* A synthetic play history in Traktor's layout, of any length, and the music tree it plays:
 *
 *   make_history PLAYS HISTORY.nml VOLUME_ROOT
 *
 * writes HISTORY.nml (a collection of every played track, then the HISTORY playlist) and one
 * small audio file per track under VOLUME_ROOT/Vol/Music/..., folders made on the way. What
 * real sets hold is there in proportion: tracks played twice (one play in five repeats an
 * earlier track), credits like "A, B feat. C", names in NFD (accents as combining marks),
 * attribute escapes and a raw ">" in values, crates of a hundred tracks. The same PLAYS give
 * the same bytes. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static unsigned long long lcg_state = 0x2545F4914F6CDD1DULL;
static unsigned next_random(void) {
    lcg_state = lcg_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (unsigned)(lcg_state >> 33);
}

/* First names as they stand in the files; the accented ones in NFD. */
static const char* const FIRST[] = {"Ce\xcc\x81line", "Jo\xcc\x88rg", "Ama", "Rene\xcc\x81", "Bjo\xcc\x88rk",
                                    "Kai", "Zoe\xcc\x88", "Nils", "Ine\xcc\x81s", "Tom"};
static const char* const LAST[] = {"Mu\xcc\x88ller", "Okafor", "Garci\xcc\x81" "a", "Lindqvist", "Dubois",
                                   "Nakamura", "Sma\xcc\x81rason", "Petrov", "Fischer", "Ruiz"};
static const char* const WORDS[] = {"Night", "Ko\xcc\x88ln", "Signal", "River", "Caf\x65\xcc\x81", "Drift",
                                    "Echo", "Nacht", "Amber", "Pulse", "Ora\xcc\x81", "Tide"};
static const char* const MIXES[] = {"Original Mix", "Extended Mix", "Dub", "Club Mix"};
static const char* const KEYS[] = {"1m", "2d", "5m", "8d", "11m", "12d"};

#define N_OF(a) (int)(sizeof(a) / sizeof((a)[0]))

/* The credited artist of track k: one in four is "A, B feat. C", one in eight "A & B". */
static void artist_of(int k, char* out, size_t size) {
    const char* a = FIRST[k % N_OF(FIRST)];
    const char* b = LAST[(k / 7) % N_OF(LAST)];
    if (k % 4 == 1)
        snprintf(out, size, "%s %s %d, %s %d feat. %s", a, b, k, FIRST[(k + 3) % N_OF(FIRST)], k,
                 LAST[(k + 5) % N_OF(LAST)]);
    else if (k % 8 == 2)
        snprintf(out, size, "%s %d & %s", a, k, b);
    else
        snprintf(out, size, "%s %s %d", a, b, k);
}

/* Its title with its mix; one in ten holds a raw ">" and an apostrophe, one in ten quotes. */
static void title_of(int k, char* out, size_t size) {
    const char* w1 = WORDS[k % N_OF(WORDS)];
    const char* w2 = WORDS[(k / 3 + 5) % N_OF(WORDS)];
    const char* mix = MIXES[k % N_OF(MIXES)];
    if (k % 10 == 3)
        snprintf(out, size, "%s > %s's %d (%s)", w1, w2, k, mix);
    else if (k % 10 == 7)
        snprintf(out, size, "\"%s\" %s %d (%s %s Remix)", w1, w2, k, LAST[k % N_OF(LAST)], mix);
    else
        snprintf(out, size, "%s %s %d (%s)", w1, w2, k, mix);
}

/* The text as an attribute value holds it: Traktor escapes &, " and <, and writes > raw. */
static void put_escaped(FILE* f, const char* s) {
    for (; *s; ++s) {
        if (*s == '&') fputs("&amp;", f);
        else if (*s == '"') fputs("&quot;", f);
        else if (*s == '<') fputs("&lt;", f);
        else fputc(*s, f);
    }
}

/* A file name's piece: "/" and ":" cannot stand in it. */
static void file_safe(char* s) {
    for (; *s; ++s)
        if (*s == '/' || *s == ':') *s = '-';
}

static int make_dirs(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (mkdir(path, 0755) != 0 && errno != EEXIST) return -1;
        *p = '/';
    }
    return mkdir(path, 0755) == 0 || errno == EEXIST ? 0 : -1;
}

/* The smallest real audio file: one MPEG-1 layer III frame (128 kbit/s, 44.1 kHz) of silence. */
static int write_audio(const char* path) {
    static unsigned char frame[417] = {0xFF, 0xFB, 0x90, 0x64};
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    const size_t n = fwrite(frame, 1, sizeof frame, f);
    return fclose(f) == 0 && n == sizeof frame ? 0 : -1;
}

struct track {
    char artist[160], title[160], dir[64], file[340];
};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: make_history PLAYS HISTORY.nml VOLUME_ROOT\n");
        return 2;
    }
    const int plays = atoi(argv[1]);
    if (plays < 1) return 2;
    /* One play in five repeats a track played before. */
    int* played = malloc(sizeof(int) * (size_t)plays);
    int tracks = 0;
    for (int i = 0; i < plays; ++i) played[i] = (i > 4 && next_random() % 5 == 0) ? (int)(next_random() % (unsigned)tracks) : tracks++;
    struct track* t = calloc((size_t)tracks, sizeof *t);
    char path[4096];
    for (int k = 0; k < tracks; ++k) {
        artist_of(k, t[k].artist, sizeof t[k].artist);
        title_of(k, t[k].title, sizeof t[k].title);
        snprintf(t[k].dir, sizeof t[k].dir, "Crate %d", k / 100);
        snprintf(t[k].file, sizeof t[k].file, "%s - %s.mp3", t[k].artist, t[k].title);
        file_safe(t[k].file);
        snprintf(path, sizeof path, "%s/Vol/Music/%s", argv[3], t[k].dir);
        if (k % 100 == 0 && make_dirs(path) != 0) { perror(path); return 1; }
        snprintf(path, sizeof path, "%s/Vol/Music/%s/%s", argv[3], t[k].dir, t[k].file);
        if (write_audio(path) != 0) { perror(path); return 1; }
    }

    FILE* f = fopen(argv[2], "w");
    if (!f) { perror(argv[2]); return 1; }
    fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
               "<NML VERSION=\"19\"><HEAD COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"></HEAD>\n"
               "<MUSICFOLDERS></MUSICFOLDERS>\n<COLLECTION ENTRIES=\"%d\">", tracks);
    static const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int k = 0; k < tracks; ++k) {
        char audio_id[301];
        for (int c = 0; c < 300; ++c) audio_id[c] = B64[next_random() % 64];
        audio_id[300] = '\0';
        fprintf(f, "<ENTRY MODIFIED_DATE=\"2024/5/%d\" MODIFIED_TIME=\"%d\" AUDIO_ID=\"%s==\" TITLE=\"", 1 + k % 28,
                40000 + k % 40000, audio_id);
        put_escaped(f, t[k].title);
        fputs("\" ARTIST=\"", f);
        put_escaped(f, t[k].artist);
        fprintf(f, "\"><LOCATION DIR=\"/:Music/:%s/:\" FILE=\"", t[k].dir);
        put_escaped(f, t[k].file);
        fprintf(f, "\" VOLUME=\"Vol\" VOLUMEID=\"Vol\"></LOCATION>\n<ALBUM TRACK=\"%d\" TITLE=\"", 1 + k % 12);
        put_escaped(f, WORDS[(k + 2) % N_OF(WORDS)]);
        fprintf(f, " Sessions %d\"></ALBUM>\n<MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
                   "<INFO BITRATE=\"320000\" GENRE=\"Techno\" LABEL=\"%s Records %d\" COMMENT=\"#set\" KEY=\"%s\" "
                   "PLAYCOUNT=\"%d\" PLAYTIME=\"%d\" PLAYTIME_FLOAT=\"%d.552643\" RANKING=\"255\" "
                   "IMPORT_DATE=\"2024/4/20\" LAST_PLAYED=\"2024/5/4\" FLAGS=\"12\" FILESIZE=\"417\"></INFO>\n"
                   "<TEMPO BPM=\"%d.999725\" BPM_QUALITY=\"100.000000\"></TEMPO>\n"
                   "<LOUDNESS PEAK_DB=\"-1.706958\" PERCEIVED_DB=\"2.117340\" ANALYZED_DB=\"2.117340\"></LOUDNESS>\n"
                   "<MUSICAL_KEY VALUE=\"%d\"></MUSICAL_KEY>\n"
                   "<CUE_V2 NAME=\"AutoGrid\" DISPL_ORDER=\"0\" TYPE=\"4\" START=\"%d.779048\" LEN=\"0.000000\" "
                   "REPEATS=\"-1\" HOTCUE=\"0\"></CUE_V2>\n</ENTRY>\n",
                k / 12, LAST[k % N_OF(LAST)], k % 50, KEYS[k % N_OF(KEYS)], 1 + k % 9, 180 + k % 300, 180 + k % 300,
                118 + k % 12, k % 24, 50 + k % 200);
    }
    fprintf(f, "</COLLECTION>\n<SETS ENTRIES=\"0\"></SETS>\n<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\">"
               "<SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"HISTORY\"><PLAYLIST ENTRIES=\"%d\" "
               "TYPE=\"PROTOCOL\" UUID=\"b3e1c0d2a4f54e6f8a9b0c1d2e3f4a5b\">",
               plays);
    /* From 20:00 on 4 May 2024, 180 s apart; the date turns with the day, as Traktor's does. */
    for (int i = 0; i < plays; ++i) {
        const int k = played[i];
        const long long at = 72000LL + 180LL * i;
        struct tm day = {.tm_year = 2024 - 1900, .tm_mon = 4, .tm_mday = 4 + (int)(at / 86400), .tm_hour = 12};
        timegm(&day);
        const long date = ((long)(day.tm_year + 1900) << 16) | ((long)(day.tm_mon + 1) << 8) | day.tm_mday;
        fprintf(f, "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Vol/:Music/:%s/:", t[k].dir);
        put_escaped(f, t[k].file);
        fprintf(f, "\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"%d\" DURATION=\"%d.550323\" EXTENDEDTYPE=\"HistoryData\" "
                   "PLAYEDPUBLIC=\"1\" STARTDATE=\"%ld\" STARTTIME=\"%lld\"></EXTENDEDDATA>\n</ENTRY>\n",
                i % 2, 170 + k % 60, date, at % 86400);
    }
    fputs("</PLAYLIST>\n</NODE>\n</SUBNODES>\n</NODE>\n</PLAYLISTS>\n</NML>\n", f);
    if (fclose(f) != 0) { perror(argv[2]); return 1; }
    free(t);
    free(played);
    return 0;
}
