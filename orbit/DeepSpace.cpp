/*
 * Adds the pull of the Sun and the Moon, and the resonance with the Earth's rotation, to the mean
 * elements of an orbit. initialise() must run first: commonTerms() works out the geometry of both
 * bodies against the orbit, and resonanceTerms() turns it into rates and selects the kind of
 * resonance. secular() applies those rates for a given time and, in resonance, steps an integrator
 * whose state survives between calls. periodic() adds the oscillations and changes no member.
 * Angles are in radians and times in minutes from epoch, apart from the day count in
 * commonTerms().
 */
#include "orbit/DeepSpace.h"

#include "orbit/Wgs72.h"

#include <cmath>
#include <numbers>

namespace orbit {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * pi;

// Eccentricities and mean-motion rates of the Sun's and the Moon's apparent orbits.
constexpr double zes = 0.01675;
constexpr double zel = 0.05490;
// Radians per minute. A full circle takes 2 pi / 1.19459e-5 = 525970 minutes or 365.26 days for
// the Sun, and about 27.55 days for the Moon.
constexpr double zns = 1.19459e-5;
constexpr double znl = 1.5835218e-4;

// The sidereal rate, radians/minute.
constexpr double rptim = 4.37526908801129966e-3;

// Below 3 degrees of inclination, or that close to retrograde, the node's periodics vanish.
constexpr double nearEquatorial = 5.2359877e-2;

} // namespace

void DeepSpace::initialise(const NearEarthEpoch& epoch) {
    e_ = epoch;
    // This has to come before resonanceTerms(), which reads the s, ss, z and sz members and the
    // inclination's sine and cosine set here.
    commonTerms(epoch.epoch, epoch.ecco, epoch.inclo, epoch.nodeo, epoch.argpo, epoch.noUnkozai);
    // A scratch copy: resonanceTerms() reads the eccentricity, inclination and mean motion from
    // it, and what it writes back to nm is not used here.
    MeanElements m{epoch.ecco, epoch.inclo, 0.0, 0.0, 0.0, epoch.noUnkozai};
    resonanceTerms(m);
}

void DeepSpace::commonTerms(double epochDays, double ep, double inclp, double nodep, double argpp,
                            double np) {
    constexpr double c1ss = 2.9864797e-6;
    constexpr double c1l = 4.7968065e-7;
    // Sine and cosine of one angle, about 23.44 degrees, the tilt of the Sun's apparent path to
    // the equator. The next two are such a pair as well, so each pair has to change together.
    constexpr double zsinis = 0.39785416;
    constexpr double zcosis = 0.91744867;
    constexpr double zcosgs = 0.1945905;
    constexpr double zsings = -0.98088458;

    const double nm = np;
    const double em = ep;
    const double snodm = std::sin(nodep);
    const double cnodm = std::cos(nodep);
    const double sinomm = std::sin(argpp);
    const double cosomm = std::cos(argpp);
    sinim_ = std::sin(inclp);
    cosim_ = std::cos(inclp);
    emsq_ = em * em;
    // The eccentricity must be below 1: at 1 the root is zero and s2_ divides by it, above 1 the
    // root is not a number.
    const double betasq = 1.0 - emsq_;
    const double rtemsq = std::sqrt(betasq);

    // periodic() subtracts these offsets from its sums. At zero, the full periodic effect is
    // applied.
    peo_ = pinco_ = plo_ = pgho_ = pho_ = 0.0;
    // Moves the origin of the day count from 1950 January 0.0 to 1900 January 0.5, from which the
    // linear formulas for the Sun and the Moon below are reckoned.
    const double day = epochDays + 18261.5;
    // The Moon's node on the ecliptic runs backwards, once round in 2 pi / 9.2422029e-4 = 6798
    // days, about 18.6 years.
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, twoPi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    // Cosine of the tilt of the Moon's orbit to the equator. It swings between 0.878 and 0.949,
    // that is between about 28.6 and 18.3 degrees, so the sine taken from it stays far from zero
    // in the divisions below.
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    // atan2 keeps the quadrant, which the ratio alone would lose. The next line combines the
    // result with the perigee's longitude and the node to give the angle of the Moon's perigee
    // from its node on the equator.
    zx = std::atan2(zx, zy);
    zx = gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    // First the Sun's terms, then the Moon's.
    double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
    // zcosh and zsinh belong to the satellite's node minus the body's node. The Sun's node is the
    // zero direction, so the satellite's own values serve unchanged in the first pass.
    double zcosh = cnodm, zsinh = snodm, cc = c1ss;
    const double xnoi = 1.0 / nm;
    double z2 = 0, z12 = 0, z22 = 0, z32 = 0, s6 = 0, s7 = 0;
    double ss6 = 0, ss7 = 0, sz2 = 0, sz12 = 0, sz22 = 0, sz32 = 0;
    // Both passes run the same formulas and write the same members. What the first pass finds for
    // the Sun is copied aside before the second overwrites it, so after the loop the unprefixed s
    // and z values are the Moon's.
    for (int body = 1; body <= 2; ++body) {
        // The a values project the axes of the body's orbit onto the satellite's orbit plane and
        // its normal; the x values below turn them by the argument of perigee.
        const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        const double a8 = zsing * zsini;
        const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        const double a10 = zcosg * zsini;
        const double a2 = cosim_ * a7 + sinim_ * a8;
        const double a4 = cosim_ * a9 + sinim_ * a10;
        const double a5 = -sinim_ * a7 + cosim_ * a8;
        const double a6 = -sinim_ * a9 + cosim_ * a10;

        const double x1 = a1 * cosomm + a2 * sinomm;
        const double x2 = a3 * cosomm + a4 * sinomm;
        const double x3 = -a1 * sinomm + a2 * cosomm;
        const double x4 = -a3 * sinomm + a4 * cosomm;
        const double x5 = a5 * sinomm;
        const double x6 = a6 * sinomm;
        const double x7 = a5 * cosomm;
        const double x8 = a6 * cosomm;

        z31_ = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        z33_ = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        z1_ = 3.0 * (a1 * a1 + a2 * a2) + z31_ * emsq_;
        z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * emsq_;
        z3_ = 3.0 * (a3 * a3 + a4 * a4) + z33_ * emsq_;
        z11_ = -6.0 * a1 * a5 + emsq_ * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        z12 = -6.0 * (a1 * a6 + a3 * a5) +
              emsq_ * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        z13_ = -6.0 * a3 * a6 + emsq_ * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        z21_ = 6.0 * a2 * a5 + emsq_ * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        z22 = 6.0 * (a4 * a5 + a2 * a6) +
              emsq_ * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        z23_ = 6.0 * a4 * a6 + emsq_ * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        // The earlier value is doubled before the last term is added, so these three lines must
        // follow the first assignments of z1_, z2 and z3_.
        z1_ = z1_ + z1_ + betasq * z31_;
        z2 = z2 + z2 + betasq * z32;
        z3_ = z3_ + z3_ + betasq * z33_;
        s3_ = cc * xnoi;
        s2_ = -0.5 * s3_ / rtemsq;
        s4_ = s3_ * rtemsq;
        s1_ = -15.0 * em * s4_;
        s5_ = x1 * x3 + x2 * x4;
        s6 = x2 * x3 + x1 * x4;
        s7 = x2 * x4 - x1 * x3;

        // Saves the Sun's terms, then loads the Moon's angles and strength for the second pass.
        // The new zcosh and zsinh are the cosine and sine of the difference of the two nodes, by
        // the addition formulas.
        if (body == 1) {
            ss1_ = s1_;
            ss2_ = s2_;
            ss3_ = s3_;
            ss4_ = s4_;
            ss5_ = s5_;
            ss6 = s6;
            ss7 = s7;
            sz1_ = z1_;
            sz2 = z2;
            sz3_ = z3_;
            sz11_ = z11_;
            sz12 = z12;
            sz13_ = z13_;
            sz21_ = z21_;
            sz22 = z22;
            sz23_ = z23_;
            sz31_ = z31_;
            sz32 = z32;
            sz33_ = z33_;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            zcosh = zcoshl * cnodm + zsinhl * snodm;
            zsinh = snodm * zcoshl - cnodm * zsinhl;
            cc = c1l;
        }
    }

    // Mean anomalies at epoch, from which periodic() counts on. The daily rates agree with the
    // rates per minute at the top: 0.22997150 - 0.0019443680 = 0.2280271 for the Moon, which is
    // znl times 1440.
    zmol_ = std::fmod(4.7199672 + 0.22997150 * day - gam, twoPi);
    zmos_ = std::fmod(6.2565837 + 0.017201977 * day, twoPi);

    // In each group the coefficient ending in 2 multiplies f2 in periodic(), the one ending in 3
    // multiplies f3, and the one ending in 4 the sine of the body's true anomaly. The Sun's group
    // comes first, then the Moon's.
    se2_ = 2.0 * ss1_ * ss6;
    se3_ = 2.0 * ss1_ * ss7;
    si2_ = 2.0 * ss2_ * sz12;
    si3_ = 2.0 * ss2_ * (sz13_ - sz11_);
    sl2_ = -2.0 * ss3_ * sz2;
    sl3_ = -2.0 * ss3_ * (sz3_ - sz1_);
    sl4_ = -2.0 * ss3_ * (-21.0 - 9.0 * emsq_) * zes;
    sgh2_ = 2.0 * ss4_ * sz32;
    sgh3_ = 2.0 * ss4_ * (sz33_ - sz31_);
    sgh4_ = -18.0 * ss4_ * zes;
    sh2_ = -2.0 * ss2_ * sz22;
    sh3_ = -2.0 * ss2_ * (sz23_ - sz21_);

    ee2_ = 2.0 * s1_ * s6;
    e3_ = 2.0 * s1_ * s7;
    xi2_ = 2.0 * s2_ * z12;
    xi3_ = 2.0 * s2_ * (z13_ - z11_);
    xl2_ = -2.0 * s3_ * z2;
    xl3_ = -2.0 * s3_ * (z3_ - z1_);
    xl4_ = -2.0 * s3_ * (-21.0 - 9.0 * emsq_) * zel;
    xgh2_ = 2.0 * s4_ * z32;
    xgh3_ = 2.0 * s4_ * (z33_ - z31_);
    xgh4_ = -18.0 * s4_ * zel;
    xh2_ = -2.0 * s2_ * z22;
    xh3_ = -2.0 * s2_ * (z23_ - z21_);
}

void DeepSpace::periodic(double t, double& ep, double& inclp, double& nodep, double& argpp,
                         double& mp) const {
    double zm = zmos_ + zns * t;
    // True anomaly from mean anomaly, to first order in the eccentricity. The correction reaches
    // 0.0335 radians for the Sun and 0.11 for the Moon.
    double zf = zm + 2.0 * zes * std::sin(zm);
    double sinzf = std::sin(zf);
    // f2 equals -cos(2 zf) / 4 and f3 equals -sin(2 zf) / 4, so these terms repeat twice in each
    // revolution of the body.
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = se2_ * f2 + se3_ * f3;
    const double sis = si2_ * f2 + si3_ * f3;
    const double sls = sl2_ * f2 + sl3_ * f3 + sl4_ * sinzf;
    const double sghs = sgh2_ * f2 + sgh3_ * f3 + sgh4_ * sinzf;
    const double shs = sh2_ * f2 + sh3_ * f3;

    zm = zmol_ + znl * t;
    zf = zm + 2.0 * zel * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = ee2_ * f2 + e3_ * f3;
    const double sil = xi2_ * f2 + xi3_ * f3;
    const double sll = xl2_ * f2 + xl3_ * f3 + xl4_ * sinzf;
    const double sghl = xgh2_ * f2 + xgh3_ * f3 + xgh4_ * sinzf;
    const double shll = xh2_ * f2 + xh3_ * f3;

    const double pe = ses + sel - peo_;
    const double pinc = sis + sil - pinco_;
    const double pl = sls + sll - plo_;
    double pgh = sghs + sghl - pgho_;
    double ph = shs + shll - pho_;

    // The inclination is corrected first: the choice of formula below and its sine and cosine use
    // the corrected value.
    inclp = inclp + pinc;
    ep = ep + pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);

    if (inclp >= 0.2) {
        // The division has to come before the next line, which takes the node's share out of the
        // perigee. It grows without bound as the inclination nears zero, hence the limit of 0.2
        // radians, about 11.5 degrees.
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp = argpp + pgh;
        nodep = nodep + ph;
        mp = mp + pl;
        return;
    }
    // Lyddane's form, which stays finite at low inclination.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    // Works on the sine of the inclination times the sine and cosine of the node. Both stay finite
    // at zero inclination, where the node itself has no direction, and nothing is divided by
    // sinip.
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, twoPi);
    // The sum of mean anomaly, perigee and projected node is corrected as a whole. It must be
    // formed before nodep is replaced, and the perigee is recovered from it at the end.
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    // The node stays on the side of the circle it came from.
    if (std::fabs(xnoh - nodep) > pi) {
        // With a node of 3.20 before and -3.07 from atan2, the gap is 6.27, so a turn is added and
        // the node becomes 3.21. Without this the perigee below would take up the jump.
        nodep = nodep < xnoh ? nodep + twoPi : nodep - twoPi;
    }
    mp = mp + pl;
    // The perigee is what remains of the sum, so the new mean anomaly and the new node must both
    // be in place.
    argpp = xls - mp - cosip * nodep;
}

void DeepSpace::resonanceTerms(MeanElements& m) {
    constexpr double q22 = 1.7891679e-6;
    constexpr double q31 = 2.1460748e-6;
    constexpr double q33 = 2.2123015e-7;
    constexpr double root22 = 1.7891679e-6;
    constexpr double root44 = 7.3636953e-9;
    constexpr double root54 = 2.1765803e-9;
    constexpr double root32 = 3.7393792e-7;
    constexpr double root52 = 1.1428639e-7;

    const double nm = m.nm;
    const double em = m.em;
    irez_ = 0;
    // Periods between 1200 and 1800 minutes. One sidereal day, about 1436 minutes, lies inside.
    if (nm < 0.0052359877 && nm > 0.0034906585) {
        irez_ = 1;
    }
    // Periods from about 680 to 761 minutes, and just for eccentricities of 0.5 or more: a nearly
    // circular 12-hour orbit is treated as having no resonance.
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) {
        irez_ = 2;
    }

    const bool equatorial = m.inclm < nearEquatorial || m.inclm > pi - nearEquatorial;
    const double ses = ss1_ * zns * ss5_;
    const double sis = ss2_ * zns * (sz11_ + sz13_);
    const double sls = -zns * ss3_ * (sz1_ + sz3_ - 14.0 - 6.0 * emsq_);
    const double sghs = ss4_ * zns * (sz31_ + sz33_ - 6.0);
    double shs = equatorial ? 0.0 : -zns * ss2_ * (sz21_ + sz23_);
    // An inclination of exactly zero would make this 0 / 0, as shs is already zero for nearly
    // equatorial orbits. The Moon's part has the same guard further down.
    if (sinim_ != 0.0) {
        shs = shs / sinim_;
    }
    const double sgs = sghs - cosim_ * shs;

    // Each rate is the Sun's part plus the Moon's, per minute; secular() multiplies them by the
    // time.
    dedt_ = ses + s1_ * znl * s5_;
    didt_ = sis + s2_ * znl * (z11_ + z13_);
    dmdt_ = sls - znl * s3_ * (z1_ + z3_ - 14.0 - 6.0 * emsq_);
    const double sghl = s4_ * znl * (z31_ + z33_ - 6.0);
    const double shll = equatorial ? 0.0 : -znl * s2_ * (z21_ + z23_);
    domdt_ = sgs + sghl;
    dnodt_ = shs;
    if (sinim_ != 0.0) {
        domdt_ = domdt_ - cosim_ / sinim_ * shll;
        dnodt_ = dnodt_ + shll / sinim_;
    }

    const double theta = std::fmod(e_.gsto, twoPi);
    if (irez_ == 0) {
        return;
    }
    // Kepler's third law: the inverse of the semi-major axis in Earth radii. For a period of 1436
    // minutes it is about 0.151, an axis of 6.6 radii.
    const double aonv = std::pow(nm / wgs72::xke, 2.0 / 3.0);
    const double no = e_.noUnkozai;
    if (irez_ == 2) {
        // Half-day resonance, for eccentric orbits.
        const double cosisq = cosim_ * cosim_;
        const double emR = e_.ecco;
        const double emsq = e_.ecco * e_.ecco;
        const double eoc = emR * emsq;
        // The g values are functions of the eccentricity, fitted piecewise with breaks at 0.65,
        // 0.7 and 0.715. An eccentricity of exactly 0.7 takes the upper fit for g211 and g533, but
        // the quadratic for g520.
        const double g201 = -0.306 - (emR - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g521, g532, g533;
        if (emR <= 0.65) {
            g211 = 3.616 - 13.2470 * emR + 16.2900 * emsq;
            g310 = -19.302 + 117.3900 * emR - 228.4190 * emsq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * emR - 214.6334 * emsq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * emR - 471.0940 * emsq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * emR - 1629.014 * emsq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * emR - 5740.032 * emsq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * emR - 508.738 * emsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * emR - 2415.925 * emsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * emR - 2366.899 * emsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * emR - 7193.992 * emsq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * emR - 24462.770 * emsq + 12422.520 * eoc;
            if (emR > 0.715) {
                g520 = -5149.66 + 29936.92 * emR - 54087.36 * emsq + 31324.56 * eoc;
            } else {
                g520 = 1464.74 - 4664.75 * emR + 3763.64 * emsq;
            }
        }
        if (emR < 0.7) {
            g533 = -919.22770 + 4988.6100 * emR - 9064.7700 * emsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * emR - 8491.4146 * emsq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * emR - 8624.7700 * emsq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * emR - 229838.20 * emsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * emR - 309468.16 * emsq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * emR - 242699.48 * emsq + 115605.82 * eoc;
        }
        const double sini2 = sinim_ * sinim_;
        // The f values depend on the inclination alone. Each is paired below with a g value and a
        // power of the inverse axis.
        const double f220 = 0.75 * (1.0 + 2.0 * cosim_ + cosisq);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * sinim_ * (1.0 - 2.0 * cosim_ - 3.0 * cosisq);
        const double f322 = -1.875 * sinim_ * (1.0 + 2.0 * cosim_ - 3.0 * cosisq);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 = 9.84375 * sinim_ *
                            (sini2 * (1.0 - 2.0 * cosim_ - 5.0 * cosisq) +
                             0.33333333 * (-2.0 + 4.0 * cosim_ + 6.0 * cosisq));
        const double f523 = sinim_ * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim_ + 10.0 * cosisq) +
                                      6.56250012 * (1.0 + 2.0 * cosim_ - 3.0 * cosisq));
        const double f542 = 29.53125 * sinim_ *
                            (2.0 - 8.0 * cosim_ + cosisq * (-12.0 + 8.0 * cosim_ + 10.0 * cosisq));
        const double f543 = 29.53125 * sinim_ *
                            (-2.0 - 8.0 * cosim_ + cosisq * (12.0 + 8.0 * cosim_ - 10.0 * cosisq));
        const double xno2 = nm * nm;
        const double ainv2 = aonv * aonv;
        // temp1 starts with the square of the inverse axis and gains one more factor before each
        // group, up to the fifth power for the last two. The groups therefore cannot be reordered.
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * root22;
        d2201_ = temp * f220 * g201;
        d2211_ = temp * f221 * g211;
        temp1 = temp1 * aonv;
        temp = temp1 * root32;
        d3210_ = temp * f321 * g310;
        d3222_ = temp * f322 * g322;
        temp1 = temp1 * aonv;
        temp = 2.0 * temp1 * root44;
        d4410_ = temp * f441 * g410;
        d4422_ = temp * f442 * g422;
        temp1 = temp1 * aonv;
        temp = temp1 * root52;
        d5220_ = temp * f522 * g520;
        d5232_ = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        d5421_ = temp * f542 * g521;
        d5433_ = temp * f543 * g533;
        // The resonant angle at epoch: the mean anomaly plus twice the node, less twice the
        // sidereal angle. secular() undoes the same combination to get the mean anomaly back.
        xlamo_ = std::fmod(e_.mo + e_.nodeo + e_.nodeo - theta - theta, twoPi);
        // Rate of that angle without the mean motion, which is taken off here because secular()
        // adds the integrated xni_ in its place.
        xfact_ = e_.mdot + dmdt_ + 2.0 * (e_.nodedot + dnodt_ - rptim) - no;
    } else {
        // One-day resonance, for geosynchronous orbits.
        const double g200 = 1.0 + emsq_ * (-2.5 + 0.8125 * emsq_);
        const double g310 = 1.0 + 2.0 * emsq_;
        const double g300 = 1.0 + emsq_ * (-6.0 + 6.60937 * emsq_);
        const double f220 = 0.75 * (1.0 + cosim_) * (1.0 + cosim_);
        const double f311 = 0.9375 * sinim_ * sinim_ * (1.0 + 3.0 * cosim_) - 0.75 * (1.0 + cosim_);
        double f330 = 1.0 + cosim_;
        f330 = 1.875 * f330 * f330 * f330;
        // del1_ first holds the factor common to the three coefficients. Its own final value must
        // be set last, since del2_ and del3_ are built from the bare factor.
        del1_ = 3.0 * nm * nm * aonv * aonv;
        del2_ = 2.0 * del1_ * f220 * g200 * q22;
        del3_ = 3.0 * del1_ * f330 * g300 * q33 * aonv;
        del1_ = del1_ * f311 * g310 * q31 * aonv;
        // Here the perigee is part of the angle, so its rates enter xfact_ too.
        xlamo_ = std::fmod(e_.mo + e_.nodeo + e_.argpo - theta, twoPi);
        xfact_ = e_.mdot + (e_.argpdot + e_.nodedot) - rptim + dmdt_ + domdt_ + dnodt_ - no;
    }
    // The integrator starts at epoch with the resonant angle and the unperturbed mean motion.
    xli_ = xlamo_;
    xni_ = no;
    atime_ = 0.0;
    m.nm = no;
}

void DeepSpace::secular(double t, MeanElements& m) {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396;
    constexpr double g32 = 0.95240898;
    constexpr double g44 = 1.8014998;
    constexpr double g52 = 1.0508330;
    constexpr double g54 = 4.4108898;
    constexpr double stepp = 720.0;
    constexpr double stepn = -720.0;
    constexpr double step2 = 259200.0;

    const double no = e_.noUnkozai;
    const double theta = std::fmod(e_.gsto + t * rptim, twoPi);
    // Linear drift from epoch, so the caller passes elements to which these rates have not yet
    // been applied. The node and the perigee must be current before the resonant angle is turned
    // back into a mean anomaly at the end.
    m.em = m.em + dedt_ * t;
    m.inclm = m.inclm + didt_ * t;
    m.argpm = m.argpm + domdt_ * t;
    m.nodem = m.nodem + dnodt_ * t;
    m.mm = m.mm + dmdt_ * t;
    // Without resonance the linear drift is the whole effect, and the caller's nm stays as it
    // came.
    if (irez_ == 0) {
        return;
    }

    // The integration restarts from epoch when time goes back or crosses it.
    if (atime_ == 0.0 || t * atime_ <= 0.0 || std::fabs(t) < std::fabs(atime_)) {
        // With the state at 1440 minutes, a request for 2000 goes on from there, while one for
        // 1000 or -500 starts again from epoch.
        atime_ = 0.0;
        xni_ = no;
        xli_ = xlamo_;
    }
    // A time of zero selects the backward step, but the loop then ends before taking one.
    const double delt = t > 0.0 ? stepp : stepn;
    double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
    // Steps of 720 minutes until less than one remains. For t = 2000 the state moves to 720 and
    // 1440, and ft is 560; for t = 1440 it reaches 1440 exactly, with ft zero.
    for (;;) {
        if (irez_ != 2) {
            xndt = del1_ * std::sin(xli_ - fasx2) + del2_ * std::sin(2.0 * (xli_ - fasx4)) +
                   del3_ * std::sin(3.0 * (xli_ - fasx6));
            xldot = xni_ + xfact_;
            // The derivative of xndt with respect to the angle, hence the factors 2 and 3.
            // Multiplying by the angle's rate makes it a derivative in time. The phases must match
            // those in the sines above.
            xnddt = del1_ * std::cos(xli_ - fasx2) + 2.0 * del2_ * std::cos(2.0 * (xli_ - fasx4)) +
                    3.0 * del3_ * std::cos(3.0 * (xli_ - fasx6));
            xnddt = xnddt * xldot;
        } else {
            // The perigee is taken at atime_, not at t, because the derivatives belong to the
            // point the integrator has reached.
            const double xomi = e_.argpo + e_.argpdot * atime_;
            const double x2omi = xomi + xomi;
            const double x2li = xli_ + xli_;
            xndt = d2201_ * std::sin(x2omi + xli_ - g22) + d2211_ * std::sin(xli_ - g22) +
                   d3210_ * std::sin(xomi + xli_ - g32) + d3222_ * std::sin(-xomi + xli_ - g32) +
                   d4410_ * std::sin(x2omi + x2li - g44) + d4422_ * std::sin(x2li - g44) +
                   d5220_ * std::sin(xomi + xli_ - g52) + d5232_ * std::sin(-xomi + xli_ - g52) +
                   d5421_ * std::sin(xomi + x2li - g54) + d5433_ * std::sin(-xomi + x2li - g54);
            xldot = xni_ + xfact_;
            xnddt = d2201_ * std::cos(x2omi + xli_ - g22) + d2211_ * std::cos(xli_ - g22) +
                    d3210_ * std::cos(xomi + xli_ - g32) + d3222_ * std::cos(-xomi + xli_ - g32) +
                    d5220_ * std::cos(xomi + xli_ - g52) + d5232_ * std::cos(-xomi + xli_ - g52) +
                    2.0 * (d4410_ * std::cos(x2omi + x2li - g44) + d4422_ * std::cos(x2li - g44) +
                           d5421_ * std::cos(xomi + x2li - g54) +
                           d5433_ * std::cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }
        if (std::fabs(t - atime_) < stepp) {
            ft = t - atime_;
            break;
        }
        // A second-order Taylor step: step2 is 720 squared over 2, positive in both directions.
        // The derivatives used are those of the old point.
        xli_ = xli_ + xldot * delt + xndt * step2;
        xni_ = xni_ + xndt * delt + xnddt * step2;
        atime_ = atime_ + delt;
    }
    // The remainder goes into the results and not into xli_ or xni_. The stored state thus stays
    // on multiples of 720 minutes, and a given t yields the same values whatever times were asked
    // for before.
    m.nm = xni_ + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli_ + xldot * ft + xndt * ft * ft * 0.5;
    if (irez_ != 1) {
        // Replaces the linearly drifted mean anomaly by solving the definition of the resonant
        // angle for it, with the node and sidereal angle of time t. The one-day case below also
        // takes off the perigee.
        m.mm = xl - 2.0 * m.nodem + 2.0 * theta;
    } else {
        m.mm = xl - m.nodem - m.argpm + theta;
    }
}

} // namespace orbit
