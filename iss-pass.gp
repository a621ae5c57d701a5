set terminal png size 1200,900
set output 'iss-pass.png'
set multiplot layout 2,1 title 'ISS pass at 437.8 MHz, TS-2000'
set xlabel 'seconds since rise'
set ylabel 'Hz from 437.8 MHz'
plot 'iss-pass.dat' using 1:2 with lines title 'ideal', '' using 1:3 with steps title 'dial, no lead', '' using 1:4 with steps title 'dial, with lead'
set ylabel 'dial - ideal, Hz'
plot 'iss-pass.dat' using 1:5 with lines title 'no lead', '' using 1:6 with lines title 'with lead'
unset multiplot
