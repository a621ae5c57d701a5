# The velocities of ten minutes of an overhead pass of RS-44, one every STEP seconds (default
# 30): "seconds velocity", seconds from the closest approach, velocity as the range rate over
# the speed of light, negative while the satellite comes closer. The orbit is taken as circular
# at RS-44's mean height, the station in its plane, the Earth's turning left out.
BEGIN {
    if (STEP == "") STEP = 30
    earth = 6378.137         # km
    height = 1258            # km, between RS-44's perigee and apogee
    mu = 398600.4418         # km^3/s^2
    light = 299792.458       # km/s
    r = earth + height
    rate = sqrt(mu / (r * r * r)) # rad/s
    for (t = -300; t <= 300; t += STEP) {
        angle = rate * t
        range = sqrt(r * r + earth * earth - 2 * r * earth * cos(angle))
        printf "%d %.7e\n", t, r * earth * sin(angle) * rate / range / light
    }
}
