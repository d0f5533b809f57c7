-- exit: 1
-- client driver: skip, the stand-in client library gives an error at a statement's first character no place
-- A product catalogue of our own with JSON documents, installed by its driver the way a
-- published sample schema installs: tables whose JSON columns carry IS JSON checks, their rows,
-- and views that read the documents through JSON_TABLE with NESTED PATH; then queried, and a
-- row whose document is no JSON refused by its check.
set echo off
set feedback on
whenever sqlerror exit failure rollback
prompt Installing the CATALOGUE sample
@@catalogue/tables.sql
@@catalogue/populate.sql
@@catalogue/views.sql
prompt CATALOGUE installed
whenever sqlerror continue
select product_name, review_no, reviewer, rating, tag
from   product_reviews
order  by product_id, review_no, tag;

select product_name, count(distinct review_no) reviews, avg(rating) average
from   product_reviews
group  by product_name
order  by average desc;

select p.product_name, s.size_no, s.size_code
from   products p,
       json_table (p.product_details, '$.sizes[*]'
         columns (size_no for ordinality, size_code varchar2(2) path '$')) s
order  by p.product_name, s.size_no;

select p.product_name, d.colour, d.has_sizes, d.first_rating
from   products p,
       json_table (p.product_details, '$'
         columns (colour       varchar2(8) path '$.colour',
                  has_sizes    varchar2(5) exists path '$.sizes',
                  first_rating number(1)   path '$.reviews[0].rating' default 0 on empty)) d
order  by p.product_id;

select l.shipment_id, p.product_name, l.qty, l.qty * p.unit_price amount
from   shipment_lines l join products p on p.product_id = l.product_id
order  by l.shipment_id, p.product_name;

insert into products values (40, 1, 'Broken Row', 1, '{"colour": "red"');
select count(*) from products;
