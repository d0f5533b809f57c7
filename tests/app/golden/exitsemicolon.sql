prompt before
exit;
prompt never shown
