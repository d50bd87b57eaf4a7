VXNUM 254
SASDIR /vessaro/studies/254/sas
RUNDIR /tmp
SASJOB vitals.sas
* Vital signs export;
data vitals; set vx.plate002; run;
