VXNUM 254
SASDIR /vessaro/studies/254/sas
RUNDIR /tmp
SASJOB demog.sas
* Demographics export;
data demog; set vx.plate001; run;
