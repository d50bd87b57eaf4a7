<BATCH><LOG>nightly.log</LOG><EDITCHECK>range_check</EDITCHECK></BATCH>
