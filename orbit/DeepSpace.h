// The lunar-solar and resonance terms of SDP4, for orbits of 225 minutes or more: the common
// lunar and solar terms at epoch, their long-period periodics, and the secular rates with the
// numerical integration of the 12-hour and 24-hour resonances.
#pragma once

namespace orbit {

// The near-Earth quantities the deep-space terms start from, at epoch.
struct NearEarthEpoch {
    double epoch; // days since 1950 January 0.0
    double ecco, inclo, nodeo, argpo, mo;
    double noUnkozai; // radians/minute
    double mdot, nodedot, argpdot;
    double gsto; // sidereal angle at epoch, radians
};

// Mean elements as the propagation carries them.
struct MeanElements {
    double em, inclm, nodem, argpm, mm, nm;
};

class DeepSpace {
public:
    // Terms at epoch; the elements are the epoch's mean elements.
    void initialise(const NearEarthEpoch& epoch);

    // Secular effects and resonances up to `t` minutes after epoch; nm is set on return.
    void secular(double t, MeanElements& m);

    // Long-period periodics at `t`, applied to the elements in place.
    void periodic(double t, double& ep, double& inclp, double& nodep, double& argpp,
                  double& mp) const;

private:
    void commonTerms(double epochDays, double ep, double inclp, double nodep, double argpp,
                     double np);
    void resonanceTerms(MeanElements& m);

    NearEarthEpoch e_{};

    // Lunar and solar periodic coefficients.
    double e3_ = 0, ee2_ = 0, peo_ = 0, pgho_ = 0, pho_ = 0, pinco_ = 0, plo_ = 0;
    double se2_ = 0, se3_ = 0, sgh2_ = 0, sgh3_ = 0, sgh4_ = 0, sh2_ = 0, sh3_ = 0;
    double si2_ = 0, si3_ = 0, sl2_ = 0, sl3_ = 0, sl4_ = 0;
    double xgh2_ = 0, xgh3_ = 0, xgh4_ = 0, xh2_ = 0, xh3_ = 0, xi2_ = 0, xi3_ = 0;
    double xl2_ = 0, xl3_ = 0, xl4_ = 0, zmol_ = 0, zmos_ = 0;

    // Intermediate terms of the epoch, used by the secular rates.
    double sinim_ = 0, cosim_ = 0, emsq_ = 0;
    double s1_ = 0, s2_ = 0, s3_ = 0, s4_ = 0, s5_ = 0;
    double ss1_ = 0, ss2_ = 0, ss3_ = 0, ss4_ = 0, ss5_ = 0;
    double sz1_ = 0, sz3_ = 0, sz11_ = 0, sz13_ = 0, sz21_ = 0, sz23_ = 0, sz31_ = 0, sz33_ = 0;
    double z1_ = 0, z3_ = 0, z11_ = 0, z13_ = 0, z21_ = 0, z23_ = 0, z31_ = 0, z33_ = 0;

    // Secular rates.
    double dedt_ = 0, didt_ = 0, dmdt_ = 0, dnodt_ = 0, domdt_ = 0;

    // Resonance: 0 none, 1 one day, 2 half a day.
    int irez_ = 0;
    double d2201_ = 0, d2211_ = 0, d3210_ = 0, d3222_ = 0, d4410_ = 0, d4422_ = 0;
    double d5220_ = 0, d5232_ = 0, d5421_ = 0, d5433_ = 0;
    double del1_ = 0, del2_ = 0, del3_ = 0, xfact_ = 0, xlamo_ = 0;

    // Integrator state, kept between propagations.
    double atime_ = 0, xli_ = 0, xni_ = 0;
};

} // namespace orbit
