* Demographics export;
data demog; set vx.plate001; run;
