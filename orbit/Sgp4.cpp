/*
 * Predicts a satellite's position and velocity by applying gravity and drag corrections to the
 * mean elements of its set. Construction converts the elements to radians and minutes, derives the
 * coefficients that do not depend on time, and then propagates to the epoch to record an initial
 * error. propagate() reads those coefficients, moves the elements to the requested time, adds
 * periodic terms, solves Kepler's equation and scales the result from Earth radii to kilometres.
 * Deep-space orbits pass through deep_ twice on the way; it keeps state between calls, so
 * concurrent calls on one object need a lock.
 */
#include "orbit/Sgp4.h"

#include "orbit/Sidereal.h"
#include "orbit/Wgs72.h"

#include <cmath>
#include <numbers>

namespace orbit {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * pi;
constexpr double degree = pi / 180.0;
// The exponent of Kepler's third law: a semi-major axis in Earth radii is (xke / n) to this power,
// with n in radians per minute.
constexpr double x2o3 = 2.0 / 3.0;
constexpr double minutesPerDay = 1440.0;
// A divisor that keeps the long-period term finite for a retrograde equatorial orbit.
constexpr double temp4 = 1.5e-12;

// The long-period coefficients, also recomputed by the deep-space terms at each time.
void longPeriodCoefficients(double sinio, double cosio, double& aycof, double& xlcof) {
    const double onePlusCos = std::fabs(cosio + 1.0) > temp4 ? 1.0 + cosio : temp4;
    xlcof = -0.25 * wgs72::j3oj2 * sinio * (3.0 + 5.0 * cosio) / onePlusCos;
    aycof = -0.5 * wgs72::j3oj2 * sinio;
}

} // namespace

const char* propagationErrorText(PropagationError error) {
    switch (error) {
    case PropagationError::none:
        return "no error";
    case PropagationError::meanEccentricity:
        return "mean eccentricity out of range";
    case PropagationError::meanMotion:
        return "mean motion not positive";
    case PropagationError::perturbedEccentricity:
        return "perturbed eccentricity out of range";
    case PropagationError::semiLatusRectum:
        return "semi-latus rectum negative";
    case PropagationError::decayed:
        return "satellite decayed";
    }
    // Reached by a value without an enumerator, such as 5, which the numbering leaves out.
    return "unknown error";
}

// Angles go from degrees to radians and the mean motion from revolutions per day to radians per
// minute: 15 a day becomes 15 * 2 pi / 1440, about 0.0654.
Sgp4::Sgp4(const TwoLineElements& elements)
    : bstar_(elements.bstar), ecco_(elements.eccentricity),
      argpo_(elements.argumentOfPerigee * degree), inclo_(elements.inclination * degree),
      mo_(elements.meanAnomaly * degree), noKozai_(elements.meanMotion * twoPi / minutesPerDay),
      nodeo_(elements.node * degree), epoch_(epochDays1950(elements)) {
    initialise();
}

void Sgp4::initialise() {
    using namespace wgs72;
    // The lower reference altitude of the drag model, 78 km, as a distance from the Earth's centre
    // in Earth radii: about 1.0122.
    const double ss = 78.0 / radiusKm + 1.0;
    const double qzms2t = std::pow((120.0 - 78.0) / radiusKm, 4.0);

    // Un-Kozai the mean motion.
    const double eccsq = ecco_ * ecco_;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(inclo_);
    const double cosio2 = cosio * cosio;
    // The set's mean motion gives a first semi-major axis, the J2 term corrects it, and the
    // correction is worked out again from the better axis before it divides the mean motion.
    // Everything below uses noUnkozai_, not noKozai_.
    const double ak = std::pow(xke / noKozai_, x2o3);
    const double d1 = 0.75 * j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    noUnkozai_ = noKozai_ / (1.0 + del);
    const double ao = std::pow(xke / noUnkozai_, x2o3);
    const double sinio = std::sin(inclo_);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    // Works out as 3 cos² i - 1, the same form that propagate() recomputes for a deep-space orbit.
    con41_ = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    const double rp = ao * (1.0 - ecco_);
    gsto_ = greenwichSiderealAngle(epoch_ + julianDay1950);

    if (omeosq >= 0.0 || noUnkozai_ >= 0.0) {
        // With a perigee below 220 km the higher powers of time in the drag terms are left out,
        // here and in propagate().
        simplified_ = rp < 220.0 / radiusKm + 1.0;
        double sfour = ss;
        double qzms24 = qzms2t;
        const double perigee = (rp - 1.0) * radiusKm;
        // Perigees below 156 km take a lower density reference altitude.
        if (perigee < 156.0) {
            // Still in km here: a perigee at 140 km gives 62, one at 90 km gives the floor of 20.
            // Both ends join smoothly, since 98 - 78 is 20 and 156 - 78 is 78. The power below
            // needs km; only afterwards is the value turned into Earth radii from the centre, as
            // tsi expects.
            sfour = perigee < 98.0 ? 20.0 : perigee - 78.0;
            qzms24 = std::pow((120.0 - sfour) / radiusKm, 4.0);
            sfour = sfour / radiusKm + 1.0;
        }
        const double pinvsq = 1.0 / posq;
        const double tsi = 1.0 / (ao - sfour);
        eta_ = ao * ecco_ * tsi;
        const double etasq = eta_ * eta_;
        const double eeta = ecco_ * eta_;
        const double psisq = std::fabs(1.0 - etasq);
        const double coef = qzms24 * std::pow(tsi, 4.0);
        const double coef1 = coef / std::pow(psisq, 3.5);
        const double cc2 =
            coef1 * noUnkozai_ *
            (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
             0.375 * j2 * tsi / psisq * con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
        // The main drag coefficient is proportional to B*, so a set with B* of zero has no decay
        // of its axis.
        cc1_ = bstar_ * cc2;
        // The formula divides by the eccentricity, so a nearly circular orbit drops the term
        // instead of blowing it up. xmcof_ below has the same guard for the same reason.
        const double cc3 =
            ecco_ > 1.0e-4 ? -2.0 * coef * tsi * j3oj2 * noUnkozai_ * sinio / ecco_ : 0.0;
        x1mth2_ = 1.0 - cosio2;
        cc4_ =
            2.0 * noUnkozai_ * coef1 * ao * omeosq *
            (eta_ * (2.0 + 0.5 * etasq) + ecco_ * (0.5 + 2.0 * etasq) -
             j2 * tsi / (ao * psisq) *
                 (-3.0 * con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * argpo_)));
        cc5_ = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
        const double cosio4 = cosio2 * cosio2;
        const double temp1 = 1.5 * j2 * pinvsq * noUnkozai_;
        const double temp2 = 0.5 * temp1 * j2 * pinvsq;
        const double temp3 = -0.46875 * j4 * pinvsq * pinvsq * noUnkozai_;
        // The steady rates of mean anomaly, perigee and node, in radians per minute. They have to
        // be ready before deep_ is initialised, which takes them as input.
        mdot_ = noUnkozai_ + 0.5 * temp1 * rteosq * con41_ +
                0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
        argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                   temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
        const double xhdot1 = -temp1 * cosio;
        nodedot_ =
            xhdot1 +
            (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
        omgcof_ = bstar_ * cc3 * std::cos(argpo_);
        xmcof_ = ecco_ > 1.0e-4 ? -x2o3 * coef * bstar_ / eeta : 0.0;
        nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
        t2cof_ = 1.5 * cc1_;
        longPeriodCoefficients(sinio, cosio, aycof_, xlcof_);
        // The cube and the sine at epoch are kept so that propagate() can subtract them, which
        // makes both drag corrections start from zero at the epoch.
        const double delmotemp = 1.0 + eta_ * std::cos(mo_);
        delmo_ = delmotemp * delmotemp * delmotemp;
        sinmao_ = std::sin(mo_);
        x7thm1_ = 7.0 * cosio2 - 1.0;

        // The period in minutes decides: 15 revolutions a day take 96 minutes and stay near-Earth,
        // 2 a day take 720 and go deep. Such an orbit also counts as simplified, so
        // initialiseDrag() is skipped for it.
        if (twoPi / noUnkozai_ >= 225.0) {
            deepSpace_ = true;
            simplified_ = true;
            deep_.initialise({epoch_, ecco_, inclo_, nodeo_, argpo_, mo_, noUnkozai_, mdot_,
                              nodedot_, argpdot_, gsto_});
        }
        if (!simplified_) {
            initialiseDrag(sfour, tsi, ao);
        }
    }
    // Must come last, because propagate() reads the coefficients set above. A failure is only
    // recorded; the object is still constructed.
    initError_ = propagate(0.0).error;
}

// Coefficients for the higher powers of time in the drag terms, each built from powers of cc1_, so
// they vanish when there is no drag. Both sfour and ao must be in Earth radii from the centre.
// Order matters: d3_ and d4_ build on d2_, and the t coefficients on all three.
void Sgp4::initialiseDrag(double sfour, double tsi, double ao) {
    const double cc1sq = cc1_ * cc1_;
    d2_ = 4.0 * ao * tsi * cc1sq;
    const double temp = d2_ * tsi * cc1_ / 3.0;
    d3_ = (17.0 * ao + sfour) * temp;
    d4_ = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1_;
    t3cof_ = d2_ + 2.0 * cc1sq;
    t4cof_ = 0.25 * (3.0 * d3_ + cc1_ * (12.0 * d2_ + 10.0 * cc1sq));
    t5cof_ = 0.2 *
             (3.0 * d4_ + 12.0 * cc1_ * d3_ + 6.0 * d2_ * d2_ + 15.0 * cc1sq * (2.0 * d2_ + cc1sq));
}

// Takes minutes from the epoch, negative for times before it. An early error return leaves the
// state at zero.
Propagation Sgp4::propagate(double t) {
    using namespace wgs72;
    // Turns the internal velocity unit into km/s, about 7.905 for one unit.
    const double vkmpersec = radiusKm * xke / 60.0;
    Propagation out;

    // Secular gravity and drag.
    const double xmdf = mo_ + mdot_ * t;
    const double argpdf = argpo_ + argpdot_ * t;
    const double nodedf = nodeo_ + nodedot_ * t;
    const double t2 = t * t;
    // The initialiser is positional: eccentricity, inclination, node, argument of perigee, mean
    // anomaly, mean motion.
    MeanElements m{ecco_, inclo_, nodedf + nodecf_ * t2, argpdf, xmdf, noUnkozai_};
    double tempa = 1.0 - cc1_ * t;
    double tempe = bstar_ * cc4_ * t;
    double templ = t2cof_ * t2;
    if (!simplified_) {
        const double delomg = omgcof_ * t;
        const double delmtemp = 1.0 + eta_ * std::cos(xmdf);
        const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
        const double temp = delomg + delm;
        // The same amount is added to the anomaly and taken from the perigee, so their sum, the
        // place along the orbit, does not move.
        m.mm = xmdf + temp;
        m.argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
        tempe = tempe + bstar_ * cc5_ * (std::sin(m.mm) - sinmao_);
        templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
    }
    if (deepSpace_) {
        deep_.secular(t, m);
    }
    // Tested after the deep-space terms, which may change the mean motion, and before it divides
    // and is raised to a fractional power.
    if (m.nm <= 0.0) {
        out.error = PropagationError::meanMotion;
        return out;
    }
    // Drag shrinks the axis by the square of tempa, and the mean motion is then recomputed so that
    // it matches the smaller orbit.
    const double am = std::pow(xke / m.nm, x2o3) * tempa * tempa;
    const double nm = xke / std::pow(am, 1.5);
    double em = m.em - tempe;
    // An eccentricity of 1 or more is no closed orbit. Drag can push a nearly circular one
    // slightly below zero: -0.0005 is accepted and raised to 0.000001 below, while -0.002 is an
    // error.
    if (em >= 1.0 || em < -0.001) {
        out.error = PropagationError::meanEccentricity;
        return out;
    }
    if (em < 1.0e-6) {
        em = 1.0e-6;
    }
    const double mm = m.mm + noUnkozai_ * templ;
    // The mean longitude is summed before the angles are reduced, and the mean anomaly is
    // recovered from it. fmod keeps the sign, so these angles may be negative, which the sines and
    // cosines below accept.
    double xlm = mm + m.argpm + m.nodem;
    double nodem = std::fmod(m.nodem, twoPi);
    double argpm = std::fmod(m.argpm, twoPi);
    xlm = std::fmod(xlm, twoPi);
    const double meanAnomaly = std::fmod(xlm - argpm - nodem, twoPi);

    // Long-period periodics.
    double ep = em;
    double xincp = m.inclm;
    double argpp = argpm;
    double nodep = nodem;
    double mp = meanAnomaly;
    double sinip = std::sin(m.inclm);
    double cosip = std::cos(m.inclm);
    double aycof = aycof_;
    double xlcof = xlcof_;
    double con41 = con41_;
    double x1mth2 = x1mth2_;
    double x7thm1 = x7thm1_;
    if (deepSpace_) {
        deep_.periodic(t, ep, xincp, nodep, argpp, mp);
        // A negative inclination describes the same plane as a positive one with the node half a
        // turn away: -0.01 becomes 0.01, and the opposite shift of the perigee keeps the direction
        // of the satellite.
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + pi;
            argpp = argpp - pi;
        }
        if (ep < 0.0 || ep > 1.0) {
            out.error = PropagationError::perturbedEccentricity;
            return out;
        }
        // The inclination has changed, so what depends on it is recomputed in local copies; the
        // members keep their epoch values for the next call.
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        longPeriodCoefficients(sinip, cosip, aycof, xlcof);
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    // The eccentricity is carried as two components along and across the node, which stay well
    // defined when a nearly circular orbit has no clear perigee.
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation, with the step bounded so that it cannot run away.
    const double u = std::fmod(xl - nodep, twoPi);
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = 0.0;
    double coseo1 = 0.0;
    // Newton's method; the starting value of tem5 only serves to enter the loop. It stops once a
    // step is below 1e-12, or after ten passes with whatever value it has reached.
    for (int k = 1; std::fabs(tem5) >= 1.0e-12 && k <= 10; ++k) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) {
            tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        }
        eo1 = eo1 + tem5;
    }

    // Short-period periodics.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    // Must precede the square roots of pl and 1 - el2, which would be NaN for a negative value.
    if (pl < 0.0) {
        out.error = PropagationError::semiLatusRectum;
        return out;
    }
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    // The angle from the node to the satellite; atan2 of both components puts it in the right
    // quadrant.
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * j2 * temp;
    const double temp2 = temp1 * temp;

    // The oblateness corrections to radius, angle, node, inclination and the two velocity
    // components, all computed from the uncorrected sinu and cosu.
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke;

    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    // ux points from the Earth's centre to the satellite and vx at right angles to it in the orbit
    // plane, in the direction of motion. Position lies along ux alone; velocity has a part along
    // each.
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const std::array<double, 3> ux{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu,
                                   sini * sinsu};
    const std::array<double, 3> vx{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu,
                                   sini * cossu};
    for (int i = 0; i < 3; ++i) {
        out.state.position[i] = mrt * radiusKm * ux[i];
        out.state.velocity[i] = vkmpersec * (mvt * ux[i] + rvdot * vx[i]);
    }
    // The radius is in Earth radii, so below 1 is below the equatorial radius. The state is
    // already filled in by now, so callers must look at the error.
    if (mrt < 1.0) {
        out.error = PropagationError::decayed;
    }
    return out;
}

} // namespace orbit
