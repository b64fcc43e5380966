#ifndef VELTROX_COMMON_QPM_H
#define VELTROX_COMMON_QPM_H

/* Quasi-peak level meter: the needle ballistics of a rectifier-and-capacitor
 * meter, fed one sample at a time, read in dB. Types: 0 follows the
 * rectified input at once; 5, 10 and 200 charge with the attack constants
 * 923, 466 and 49 and all discharge with 1.15 s.
 *
 * Every call returns 0, or -1 for a NULL meter or a bad argument. */

/* 20 / ln(10) in single precision: dB = K * ln(value). */
extern const double K;

int qpm_create(int type, void **meter);
int qpm_release(void **meter);

/* One sample v standing for dT seconds. */
int qpm_sample(void *meter, double v, double dT);

/* Current value and peak hold in dB relative to scale (0 gives -inf). */
int qpm_value_curr(void *meter, double scale, double *value);
int qpm_value_max(void *meter, double scale, double *value);
/* The peak hold, then reset it to 0. */
int qpm_value_max_once(void *meter, double scale, double *value);

/* Linear values. */
int qpm_raw_Vc_curr(void *meter, double *value);
int qpm_raw_Vc_max(void *meter, double *value);

#endif
