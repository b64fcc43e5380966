#include "common/veltrox_io_preview/qpm.h"

#include <math.h>
#include <stdlib.h>

const double K = (double)(float)(20.0 / log(10.0));

namespace {

/* The release constant, taken in single precision as the meters always had. */
const double release_s = (double)1.15f;
const double inverse_release = 1 / release_s;

/* A longer step changes nothing visible: every meter has settled by then. */
const double longest_step_s = 60.0;

struct qpm_desc {
    int type;
    double Vc_curr;
    double Vc_max;
    /* Taken from the type once: the charging coefficients and the longest
     * step taken in one go (a tenth of the stable one, so a long step lands
     * close to where many short ones would). */
    double attack; /* k / 1.15 */
    double charge; /* (1 + k) / k */
    double single_step_s;
};

int attack_of(int type)
{
    switch (type) {
    case 5: return 923;
    case 10: return 466;
    case 200: return 49;
    default: return 0;
    }
}

double to_db(double linear, double scale)
{
    return (double)logf((float)(linear / scale)) * K;
}

/* One Euler step of dVc/dt = (k/1.15)(v - Vc) - Vc/1.15: charging with
 * 1.15/k s, discharging with 1.15 s; stable and free of overshoot while
 * dT * (1 + k) / 1.15 <= 1. */
double euler_step(const qpm_desc *m, double Vc, double v, double dT)
{
    if (v > Vc)
        return Vc + m->attack * (v - m->charge * Vc) * dT;
    return Vc - dT * inverse_release * Vc;
}

} // namespace

int qpm_create(int type, void **meter)
{
    if (!meter || (type != 0 && !attack_of(type)))
        return -1;
    qpm_desc *m = (qpm_desc *)calloc(1, sizeof(qpm_desc));
    if (!m)
        return -1;
    m->type = type;
    if (type) {
        double k = attack_of(type);
        m->attack = k / release_s;
        m->charge = (1 + k) / k;
        m->single_step_s = release_s / (10 * (1 + k));
    }
    *meter = m;
    return 0;
}

int qpm_release(void **meter)
{
    if (!meter || !*meter)
        return -1;
    free(*meter);
    *meter = NULL;
    return 0;
}

int qpm_sample(void *meter, double v, double dT)
{
    qpm_desc *m = (qpm_desc *)meter;
    if (!m || !isfinite(v) || !isfinite(dT) || dT < 0)
        return -1;
    if (v < 0)
        v = -v;

    double Vc = m->Vc_curr;
    if (m->type == 0) {
        Vc = v;
    } else {
        /* A late or long sample is taken as several steps, so the needle
         * can neither swing nor blow up. */
        if (dT <= m->single_step_s) {
            Vc = euler_step(m, Vc, v, dT);
        } else {
            if (dT > longest_step_s)
                dT = longest_step_s;
            double steps = ceil(dT / m->single_step_s);
            double h = dT / steps;
            for (long i = 0; i < (long)steps; i++)
                Vc = euler_step(m, Vc, v, h);
        }
    }

    m->Vc_curr = Vc;
    if (fabs(Vc) > fabs(m->Vc_max))
        m->Vc_max = Vc;
    return 0;
}

int qpm_value_curr(void *meter, double scale, double *value)
{
    qpm_desc *m = (qpm_desc *)meter;
    if (!m || !value)
        return -1;
    *value = to_db(m->Vc_curr, scale);
    return 0;
}

int qpm_value_max(void *meter, double scale, double *value)
{
    qpm_desc *m = (qpm_desc *)meter;
    if (!m || !value)
        return -1;
    *value = to_db(m->Vc_max, scale);
    return 0;
}

int qpm_value_max_once(void *meter, double scale, double *value)
{
    if (qpm_value_max(meter, scale, value))
        return -1;
    ((qpm_desc *)meter)->Vc_max = 0;
    return 0;
}

int qpm_raw_Vc_curr(void *meter, double *value)
{
    qpm_desc *m = (qpm_desc *)meter;
    if (!m || !value)
        return -1;
    *value = m->Vc_curr;
    return 0;
}

int qpm_raw_Vc_max(void *meter, double *value)
{
    qpm_desc *m = (qpm_desc *)meter;
    if (!m || !value)
        return -1;
    *value = m->Vc_max;
    return 0;
}
