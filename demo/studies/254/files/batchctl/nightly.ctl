<?xml version="1.0"?>
<BATCHLIST version="1.0">
 <BATCH name="ae_defaults">
  <TITLE>Adverse event defaults</TITLE>
  <DESC>Fills the start date of new adverse events and checks each event; writes the keys it changed to ae_defaults.drf.</DESC>
  <ACTION>
   <APPLY which="data" when="changes" level="1"/>
   <LOG which="data msg" when="changes" file="ae_defaults.xml" share="yes" mode="write" history="no"/>
   <ODRF which="data" when="changes" file="ae_defaults.drf" share="yes" mode="write"/>
  </ACTION>
  <CRITERIA>
   <PLATE include="3"/>
   <EDIT>default_ae_start</EDIT>
   <EDIT>check_adverse_event</EDIT>
  </CRITERIA>
 </BATCH>
 <BATCH name="vitals">
  <TITLE>Vital signs review</TITLE>
  <DESC>Checks weight and systolic blood pressure, latest visit first; logs the queries only.</DESC>
  <ACTION>
   <LOG which="qc" when="changes" file="nightly.log" share="no" mode="write" history="yes"/>
  </ACTION>
  <CRITERIA sort="-visit;id">
   <EDIT>check_weight</EDIT>
   <EDIT>check_sysbp</EDIT>
  </CRITERIA>
 </BATCH>
</BATCHLIST>
