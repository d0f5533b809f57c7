-- terminal: ALLEN|SMITH
-- At a terminal the value is asked for, once per command; "&&" keeps it.
select '&who' as first, '&who' as again from dual;
select '&&name' as kept from dual;
select '&name' as still from dual;
