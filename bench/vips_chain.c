/* SPDX-License-Identifier: MIT
 *
 * The peer of `brimlux-cli render --filter ... --dust ...` in the speed
 * benchmarks: the same chain written on libvips, in one process, without the
 * chromatic aberration (no peer computes it):
 *
 *   decode -> trilinear 3D lookup -> unsharp (sigma 2.5, amount 0.5)
 *          -> vignette (our cos^4 model, intensity 0.3, radius 2.5)
 *          -> lighten with the dust at 80 % -> JPEG q92, 4:2:0
 *
 * Every stage after the lookup works on device RGB values / 255 in float, as ours do.
 *
 *   vips-chain LOOK DUST IN.jpg OUT.jpg
 *
 * LOOK is a .cube file (LUT_3D_SIZE N, red fastest) or a lookup image of
 * 8 x 8 tiles of 64 x 64 (the application's own looks). DUST is a grey or RGB
 * texture; it is resized to the photo when the sizes differ.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vips/vips.h>

#define CHECK(call)                                                   \
    do {                                                              \
        if (call) {                                                   \
            fprintf(stderr, "vips-chain: %s\n", vips_error_buffer()); \
            exit(1);                                                  \
        }                                                             \
    } while (0)

/* Every intermediate image is owned by this object and freed with it. */
static VipsObject* scope;

static VipsImage** slot(void) { return (VipsImage**)vips_object_local_array(scope, 1); }

/* The lattice as a float image of N x N*N pixels, 3 bands: pixel (r, g + N*b). */
static VipsImage* cubeFromFile(const char* path, int* size) {
    FILE* f = fopen(path, "r");
    if (!f) {
        perror(path);
        exit(1);
    }
    char line[256];
    int n = 0, count = 0;
    float* data = NULL;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "LUT_3D_SIZE %d", &n) == 1) {
            if (n < 2 || n > 256) break;
            data = malloc(sizeof(float) * 3 * (size_t)n * n * n);
            continue;
        }
        float r, g, b;
        if (data && count < n * n * n && sscanf(line, "%f %f %f", &r, &g, &b) == 3) {
            data[3 * count] = r, data[3 * count + 1] = g, data[3 * count + 2] = b;
            ++count;
        }
    }
    fclose(f);
    if (!data || count != n * n * n) {
        fprintf(stderr, "vips-chain: %s: not a 3D .cube file\n", path);
        exit(1);
    }
    VipsImage* cube =
        vips_image_new_from_memory_copy(data, sizeof(float) * 3 * (size_t)n * n * n, n, n * n, 3, VIPS_FORMAT_FLOAT);
    free(data);
    if (!cube) CHECK(1);
    *size = n;
    return cube;
}

/* A lookup image of 8 x 8 tiles of 64 x 64: tile (b % 8, b / 8), red along x, green along y. */
static VipsImage* cubeFromLookupImage(const char* path, int* size) {
    VipsImage* image = vips_image_new_from_file(path, NULL);
    if (!image) CHECK(1);
    VipsImage **rgb = slot(), **flat = slot();
    CHECK(vips_extract_band(image, rgb, 0, "n", 3, NULL));
    CHECK(vips_cast(*rgb, flat, VIPS_FORMAT_FLOAT, NULL));
    VipsImage* memory = vips_image_copy_memory(*flat);
    g_object_unref(image);
    if (!memory || memory->Xsize != 512 || memory->Ysize != 512) {
        fprintf(stderr, "vips-chain: %s: not a 512 x 512 lookup image\n", path);
        exit(1);
    }
    const int n = 64;
    float* data = malloc(sizeof(float) * 3 * (size_t)n * n * n);
    const float* px = (const float*)VIPS_IMAGE_ADDR(memory, 0, 0);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const int x = (b % 8) * n + r, y = (b / 8) * n + g;
                for (int c = 0; c < 3; ++c)
                    data[3 * ((size_t)b * n * n + (size_t)g * n + r) + c] = px[3 * ((size_t)y * 512 + x) + c] / 255.f;
            }
    g_object_unref(memory);
    VipsImage* cube =
        vips_image_new_from_memory_copy(data, sizeof(float) * 3 * (size_t)n * n * n, n, n * n, 3, VIPS_FORMAT_FLOAT);
    free(data);
    if (!cube) CHECK(1);
    *size = n;
    return cube;
}

/* Trilinear lookup of `in` (8-bit RGB): bilinear within the two blue slices
 * around each pixel's blue, then linear between them. Coordinates stop a hair
 * short of the last lattice node so the bilinear taps stay inside a slice. */
static VipsImage* lookup(VipsImage* in, VipsImage* cube, int n) {
    VipsImage **scaled = slot(), **r = slot(), **g = slot(), **b = slot();
    CHECK(vips_linear1(in, scaled, (n - 1 - 1e-3) / 255.0, 0, NULL));
    CHECK(vips_extract_band(*scaled, r, 0, NULL));
    CHECK(vips_extract_band(*scaled, g, 1, NULL));
    CHECK(vips_extract_band(*scaled, b, 2, NULL));
    VipsImage **b0 = slot(), **fb = slot(), **gOffset = slot(), **y0 = slot(), **y1 = slot();
    CHECK(vips_floor(*b, b0, NULL));
    CHECK(vips_subtract(*b, *b0, fb, NULL));
    CHECK(vips_linear1(*b0, gOffset, n, 0, NULL));
    CHECK(vips_add(*g, *gOffset, y0, NULL));
    CHECK(vips_linear1(*y0, y1, 1, n, NULL));
    VipsImage* xy0[] = {*r, *y0};
    VipsImage* xy1[] = {*r, *y1};
    VipsImage **c0 = slot(), **c1 = slot();
    CHECK(vips_bandjoin(xy0, c0, 2, NULL));
    CHECK(vips_bandjoin(xy1, c1, 2, NULL));
    VipsInterpolate* bilinear = vips_interpolate_bilinear_static();
    VipsImage **s0 = slot(), **s1 = slot(), **d = slot(), **step = slot(), **out = slot();
    CHECK(vips_mapim(cube, s0, *c0, "interpolate", bilinear, NULL));
    CHECK(vips_mapim(cube, s1, *c1, "interpolate", bilinear, NULL));
    CHECK(vips_subtract(*s1, *s0, d, NULL));
    CHECK(vips_multiply(*d, *fb, step, NULL));
    CHECK(vips_add(*s0, *step, out, NULL));
    return *out;
}

/* out = p + 0.5 (p - G_2.5(p)); the mask reaches ceil(3 sigma) like ours. */
static VipsImage* unsharp(VipsImage* in) {
    VipsImage **blurred = slot(), **out = slot();
    CHECK(vips_gaussblur(in, blurred, 2.5, "min_ampl", 0.011, "precision", VIPS_PRECISION_FLOAT, NULL));
    VipsImage **a = slot(), **b = slot();
    CHECK(vips_linear1(in, a, 1.5, 0, NULL));
    CHECK(vips_linear1(*blurred, b, -0.5, 0, NULL));
    CHECK(vips_add(*a, *b, out, NULL));
    return *out;
}

/* m = 1 - 0.3 (1 - (1 + t^2)^-2), t = |p - c| / (R 2.5), R the half-diagonal. */
static VipsImage* vignette(VipsImage* in) {
    const int w = in->Xsize, h = in->Ysize;
    const double R = sqrt((double)w * w + (double)h * h) / 2.0, k = 1.0 / (R * 2.5 * R * 2.5);
    VipsImage **xy = slot(), **centred = slot(), **sq = slot(), **x2 = slot(), **y2 = slot(), **d2 = slot();
    CHECK(vips_xyz(xy, w, h, NULL));
    double scale[] = {1, 1}, offset[] = {0.5 - w / 2.0, 0.5 - h / 2.0};
    CHECK(vips_linear(*xy, centred, scale, offset, 2, NULL));
    CHECK(vips_multiply(*centred, *centred, sq, NULL));
    CHECK(vips_extract_band(*sq, x2, 0, NULL));
    CHECK(vips_extract_band(*sq, y2, 1, NULL));
    CHECK(vips_add(*x2, *y2, d2, NULL));
    VipsImage **onePlus = slot(), **square = slot(), **g = slot(), **m = slot(), **out = slot();
    CHECK(vips_linear1(*d2, onePlus, k, 1, NULL));
    CHECK(vips_multiply(*onePlus, *onePlus, square, NULL));
    CHECK(vips_pow_const1(*square, g, -1, NULL));
    CHECK(vips_linear1(*g, m, 0.3, 0.7, NULL));
    CHECK(vips_multiply(in, *m, out, NULL));
    return *out;
}

/* Lighten with the dust faded to 80 % over an opaque photo:
 * out = max(0.8 d, 0.8 c) + 0.2 c. */
static VipsImage* lighten(VipsImage* in, const char* dustPath) {
    VipsImage* dust = vips_image_new_from_file(dustPath, "access", VIPS_ACCESS_SEQUENTIAL, NULL);
    if (!dust) CHECK(1);
    vips_object_local(scope, dust);
    VipsImage* grey = dust;
    if (dust->Bands > 2) {
        VipsImage** first = slot();
        CHECK(vips_extract_band(dust, first, 0, "n", 3, NULL));
        grey = *first;
    } else if (dust->Bands == 2) {
        VipsImage** first = slot();
        CHECK(vips_extract_band(dust, first, 0, NULL));
        grey = *first;
    }
    if (grey->Xsize != in->Xsize || grey->Ysize != in->Ysize) {
        VipsImage** resized = slot();
        CHECK(vips_resize(grey, resized, (double)in->Xsize / grey->Xsize, "vscale", (double)in->Ysize / grey->Ysize, NULL));
        grey = *resized;
    }
    VipsImage **d = slot(), **more = slot(), **top = slot(), **rest = slot(), **out = slot();
    CHECK(vips_linear1(grey, d, 1.0 / 255.0, 0, NULL));
    CHECK(vips_more(*d, in, more, NULL));
    CHECK(vips_ifthenelse(*more, *d, in, top, "blend", FALSE, NULL));
    VipsImage** topScaled = slot();
    CHECK(vips_linear1(*top, topScaled, 0.8, 0, NULL));
    CHECK(vips_linear1(in, rest, 0.2, 0, NULL));
    CHECK(vips_add(*topScaled, *rest, out, NULL));
    return *out;
}

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) vips_error_exit(NULL);
    if (argc != 5) {
        fprintf(stderr, "usage: %s LOOK.cube|LOOK.png DUST.png IN.jpg OUT.jpg\n", argv[0]);
        return 2;
    }
    scope = VIPS_OBJECT(vips_image_new());
    const char* look = argv[1];
    int n = 0;
    const size_t len = strlen(look);
    VipsImage* cube = len > 5 && strcmp(look + len - 5, ".cube") == 0 ? cubeFromFile(look, &n) : cubeFromLookupImage(look, &n);
    vips_object_local(scope, cube);

    VipsImage* photo = vips_image_new_from_file(argv[3], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
    if (!photo) CHECK(1);
    vips_object_local(scope, photo);
    VipsImage **rgb = slot(), **bytes = slot();
    if (photo->Bands < 3) {
        /* A grey photo: its three channels are the one it has. */
        VipsImage* grey[] = {photo, photo, photo};
        CHECK(vips_bandjoin(grey, rgb, 3, NULL));
    } else {
        CHECK(vips_extract_band(photo, rgb, 0, "n", 3, NULL));
    }

    VipsImage* v = lookup(*rgb, cube, n);
    v = unsharp(v);
    v = vignette(v);
    v = lighten(v, argv[2]);
    /* Round to nearest; the cast clamps to 0..255. */
    VipsImage** rounded = slot();
    CHECK(vips_linear1(v, rounded, 255.0, 0.5, NULL));
    CHECK(vips_cast(*rounded, bytes, VIPS_FORMAT_UCHAR, NULL));
    CHECK(vips_jpegsave(*bytes, argv[4], "Q", 92, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, "strip", TRUE, NULL));
    g_object_unref(scope);
    vips_shutdown();
    return 0;
}
